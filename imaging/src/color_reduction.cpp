#include "imaging/color_reduction.h"

#include <libimagequant.h>

#include <memory>
#include <unordered_map>

#include "gdi/exceptions.h"
#include "imaging/monochrome.h"

namespace {

std::uint32_t Packed(const std::uint8_t* bgr) {
  return static_cast<std::uint32_t>(bgr[0]) | (static_cast<std::uint32_t>(bgr[1]) << 8) | (static_cast<std::uint32_t>(bgr[2]) << 16);
}

TIndexedPicture Blank(const TBitmap& picture, int bits) {
  TIndexedPicture out;
  out.Width = picture.Width();
  out.Height = picture.Height();
  out.Bits = bits;
  out.Indices.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
  return out;
}

// A palette bitmap whose table fits keeps its table and indices as they are.
TIndexedPicture FromOwnPalette(const TBitmap& picture, int bits) {
  TIndexedPicture out = Blank(picture, bits);
  out.Colors = picture.ColorTable();
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      out.Indices[static_cast<std::size_t>(y) * out.Width + x] = static_cast<std::uint8_t>(picture.GetPixelValue(x, y));
  return out;
}

// The picture's own colours when there are at most `limit` of them, in order of first appearance.
bool ExactColors(const TBitmap& picture, std::size_t limit, TIndexedPicture& out) {
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  index.reserve(limit * 2);
  std::uint32_t last = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int y = 0; y < out.Height; ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    std::uint8_t* o = out.Indices.data() + static_cast<std::size_t>(y) * out.Width;
    for (int x = 0; x < out.Width; ++x, p += 3) {
      const std::uint32_t c = Packed(p);
      if (c != last) {
        auto it = index.find(c);
        if (it == index.end()) {
          if (index.size() == limit) return false;
          it = index.emplace(c, static_cast<std::uint8_t>(index.size())).first;
          out.Colors.push_back(RGBQUAD{p[0], p[1], p[2], 0});
        }
        last = c;
        lastIndex = it->second;
      }
      o[x] = lastIndex;
    }
  }
  return true;
}

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

void Quantize(const TBitmap& picture, int colors, TIndexedPicture& out) {
  const std::size_t count = out.Indices.size();
  std::vector<std::uint8_t> rgba(count * 4);
  std::size_t i = 0;
  for (int y = 0; y < out.Height; ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    for (int x = 0; x < out.Width; ++x, p += 3, i += 4) {
      rgba[i] = p[2];
      rgba[i + 1] = p[1];
      rgba[i + 2] = p[0];
      rgba[i + 3] = 255;
    }
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), colors) != LIQ_OK) throw EOutOfResources("Colour quantiser not available");
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), out.Width, out.Height, 0));
  if (!image) throw EOutOfMemory("Picture too large for the colour quantiser");
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw) throw EInvalidGraphicOperation("Colour quantisation failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  if (liq_write_remapped_image(result.get(), image.get(), out.Indices.data(), out.Indices.size()) != LIQ_OK)
    throw EInvalidGraphicOperation("Colour quantisation failed");
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned k = 0; k < palette->count; ++k)
    out.Colors.push_back(RGBQUAD{palette->entries[k].b, palette->entries[k].g, palette->entries[k].r, 0});
}

}  // namespace

TIndexedPicture ReduceColors(const TBitmap& picture, int bits) {
  if (bits != 1 && bits != 4 && bits != 8) throw EInvalidGraphicOperation("Palette bit depth not supported");
  if (picture.BitsPerPixel() <= bits) return FromOwnPalette(picture, bits);
  TBitmap trueColor;
  const TBitmap* src = &picture;
  if (picture.PixelFormat() != pf24bit) {
    trueColor.Assign(&picture);
    trueColor.SetPixelFormat(pf24bit);
    src = &trueColor;
  }
  TIndexedPicture out = Blank(picture, bits);
  const std::size_t limit = std::size_t(1) << bits;
  if (ExactColors(*src, limit, out)) return out;
  out.Colors.clear();
  if (bits == 1) {
    TBitmap mono;
    mono.Assign(src);
    ReduceToBlackWhite(mono, 0);
    if (mono.BitsPerPixel() <= 1) return FromOwnPalette(mono, 1);
    mono.SetPixelFormat(pf24bit);
    if (!ExactColors(mono, limit, out)) throw EInvalidGraphicOperation("Monochrome reduction failed");
    return out;
  }
  Quantize(*src, static_cast<int>(limit), out);
  return out;
}

void ReduceToPaletteBitmap(const TBitmap& picture, int bits, TBitmap& out) {
  const TIndexedPicture reduced = ReduceColors(picture, bits);
  const TPixelFormat format = bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit;
  TBitmap result(reduced.Width, reduced.Height, format);
  result.SetColorTable(reduced.Colors);
  for (int y = 0; y < reduced.Height; ++y)
    for (int x = 0; x < reduced.Width; ++x) result.SetPixelValue(x, y, reduced.At(x, y));
  out.Assign(&result);
}
