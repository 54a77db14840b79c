/*
 * Builds palettes for palette bitmaps. TExactColors collects distinct colours up to a limit and
 * numbers them in the order first seen. TQuantizer wraps libimagequant in two ways:
 * QuantizeAndRemap handles one picture in a single call, and the other path calls Add for each
 * picture, then Quantize for one shared palette, then Remap for each picture. Quantize needs a
 * prior Add, and Remap needs a prior Quantize. Pictures are read as three bytes per pixel, and
 * every library call runs under OneThread.
 */
#include "palette_quantizer.h"

#include <libimagequant.h>
#include <omp.h>

#include "gdi/exceptions.h"

namespace palette {

// Reserving twice the limit keeps the map from rehashing before the limit is reached.
TExactColors::TExactColors(std::size_t limit) : limit_(limit) { index_.reserve(limit * 2); }

bool TExactColors::Add(const TBitmap& picture, std::uint8_t* indices) {
  const int width = picture.Width(), height = picture.Height();
  std::uint32_t last = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    // With null indices the pass only collects colours.
    std::uint8_t* o = indices ? indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) : nullptr;
    for (int x = 0; x < width; ++x, p += 3) {
      const std::uint32_t c = Packed(p);
      // A run of one colour reuses the previous index without a map lookup.
      if (c != last) {
        auto it = index_.find(c);
        if (it == index_.end()) {
          // A colour beyond the limit returns false, leaving the colours and indices filled so
          // far.
          if (index_.size() == limit_) return false;
          // Indices follow the order colours first appear: the first colour is 0, the second 1.
          it = index_.emplace(c, static_cast<std::uint8_t>(index_.size())).first;
          colors_.push_back(RGBQUAD{p[0], p[1], p[2], 0});
        }
        last = c;
        lastIndex = it->second;
      }
      if (o) o[x] = lastIndex;
    }
  }
  return true;
}

namespace {

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};

std::vector<std::uint8_t> Rgba(const TBitmap& picture) {
  const int width = picture.Width(), height = picture.Height();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3, i += 4) {
      // Swaps blue-green-red to RGBA with an opaque alpha.
      rgba[i] = p[2];
      rgba[i + 1] = p[1];
      rgba[i + 2] = p[0];
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

std::vector<RGBQUAD> PaletteOf(liq_result* result) {
  const liq_palette* palette = liq_get_palette(result);
  std::vector<RGBQUAD> colors;
  for (unsigned k = 0; k < palette->count; ++k)
    colors.push_back(RGBQUAD{palette->entries[k].b, palette->entries[k].g, palette->entries[k].r, 0});
  return colors;
}

// libimagequant runs its parallel stretches on OpenMP threads, which by default keep spinning on
// their cores between stretches and for a while after the last one, taking the processor from the
// rest of the conversion. On the conversion's frames the caller's thread alone does the work in
// about the time of a pool that waits passively, and leaves no thread behind; so every call into
// the quantiser runs on one thread, and the caller's own setting comes back afterwards.
class OneThread {
public:
  // Saves the caller's setting for the destructor to restore, including when an exception leaves
  // the scope.
  OneThread() : saved_(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OneThread() { omp_set_num_threads(saved_); }
  OneThread(const OneThread&) = delete;
  OneThread& operator=(const OneThread&) = delete;

private:
  int saved_;
};

}  // namespace

struct TQuantizer::State {
  std::unique_ptr<liq_attr, LiqDeleter> attr;
  std::unique_ptr<liq_histogram, LiqDeleter> histogram;
  std::unique_ptr<liq_result, LiqDeleter> result;
};

TQuantizer::TQuantizer(int colors) : state_(std::make_unique<State>()) {
  state_->attr.reset(liq_attr_create());
  // A colour count the library rejects is reported as the quantiser being unavailable.
  if (!state_->attr || liq_set_max_colors(state_->attr.get(), colors) != LIQ_OK)
    throw EOutOfResources("Colour quantiser not available");
}

TQuantizer::~TQuantizer() = default;

std::vector<RGBQUAD> TQuantizer::QuantizeAndRemap(const TBitmap& picture, std::uint8_t* indices) {
  const OneThread thread;
  std::vector<std::uint8_t> rgba = Rgba(picture);
  const int width = picture.Width(), height = picture.Height();
  // rgba is declared before image, so it is destroyed after it.
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(state_->attr.get(), rgba.data(), width, height, 0));
  if (!image) throw EOutOfMemory("Picture too large for the colour quantiser");
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), state_->attr.get(), &raw) != LIQ_OK || !raw)
    throw EInvalidGraphicOperation("Colour quantisation failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  // indices must hold width times height bytes, one per pixel.
  if (liq_write_remapped_image(result.get(), image.get(), indices,
                               static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) != LIQ_OK)
    throw EInvalidGraphicOperation("Colour quantisation failed");
  return PaletteOf(result.get());
}

void TQuantizer::Add(const TBitmap& picture) {
  const OneThread thread;
  // The histogram is created on the first Add, and later Add calls accumulate into it.
  if (!state_->histogram) {
    state_->histogram.reset(liq_histogram_create(state_->attr.get()));
    if (!state_->histogram) throw EOutOfResources("Colour quantiser not available");
  }
  std::vector<std::uint8_t> rgba = Rgba(picture);
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(state_->attr.get(), rgba.data(), picture.Width(), picture.Height(), 0));
  if (!image || liq_histogram_add_image(state_->histogram.get(), state_->attr.get(), image.get()) != LIQ_OK)
    throw EOutOfMemory("Picture too large for the colour quantiser");
}

std::vector<RGBQUAD> TQuantizer::Quantize() {
  const OneThread thread;
  liq_result* raw = nullptr;
  if (!state_->histogram || liq_histogram_quantize(state_->histogram.get(), state_->attr.get(), &raw) != LIQ_OK || !raw)
    throw EInvalidGraphicOperation("Colour quantisation failed");
  // Kept for later Remap calls; each Quantize replaces the previous result.
  state_->result.reset(raw);
  liq_set_dithering_level(raw, 1.0f);
  return PaletteOf(raw);
}

void TQuantizer::Remap(const TBitmap& picture, std::uint8_t* indices) {
  const OneThread thread;
  // Calling Remap before any successful Quantize throws.
  if (!state_->result) throw EInvalidGraphicOperation("Colour quantisation failed");
  std::vector<std::uint8_t> rgba = Rgba(picture);
  const int width = picture.Width(), height = picture.Height();
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(state_->attr.get(), rgba.data(), width, height, 0));
  if (!image || liq_write_remapped_image(state_->result.get(), image.get(), indices,
                                         static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) != LIQ_OK)
    throw EInvalidGraphicOperation("Colour quantisation failed");
}

}  // namespace palette
