#include "imaging/frame_strip.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "gdi/exceptions.h"

TFrameStrip::TFrameStrip(int width, int frameHeight) : width_(std::max(width, 0)), frameHeight_(std::max(frameHeight, 0)) {}

void TFrameStrip::AppendFrame(const TBitmap& picture) {
  auto frame = std::make_unique<TBitmap>(width_, frameHeight_, pf24bit);
  if (width_ > 0 && frameHeight_ > 0) {
    for (int y = 0; y < frameHeight_; ++y) std::memset(frame->ScanLine(y), 0, static_cast<std::size_t>(width_) * 3);
    const TBitmap* source = &picture;
    TBitmap trueColor;
    if (picture.PixelFormat() != pf24bit && !picture.Empty()) {
      trueColor.Assign(&picture);
      trueColor.SetPixelFormat(pf24bit);
      source = &trueColor;
    }
    const int w = std::min(width_, source->Width()), h = std::min(frameHeight_, source->Height());
    for (int y = 0; y < h; ++y) std::memcpy(frame->ScanLine(y), source->ScanLine(y), static_cast<std::size_t>(w) * 3);
  }
  frames_.push_back(std::move(frame));
}

namespace {

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
std::uint32_t Get16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

std::int64_t StrideOf(int width, int bits) { return ((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4; }

void WriteHeader(TStream& stream, int width, std::int64_t height, int bits, const std::vector<RGBQUAD>& colors) {
  const std::uint32_t paletteBytes = static_cast<std::uint32_t>(colors.size() * 4);
  const std::uint32_t offBits = 14 + 40 + paletteBytes;
  const std::int64_t imageBytes = StrideOf(width, bits) * height;
  std::uint8_t h[54] = {};
  h[0] = 'B';
  h[1] = 'M';
  const std::int64_t fileSize = offBits + imageBytes;
  Put32(h + 2, fileSize > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(fileSize));
  Put32(h + 10, offBits);
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<std::uint32_t>(width));
  Put32(h + 22, static_cast<std::uint32_t>(height));
  Put16(h + 26, 1);
  Put16(h + 28, static_cast<std::uint32_t>(bits));
  Put32(h + 34, imageBytes > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(imageBytes));
  Put32(h + 38, 2835);
  Put32(h + 42, 2835);
  Put32(h + 46, static_cast<std::uint32_t>(colors.size()));
  stream.WriteBuffer(h, sizeof h);
  for (const RGBQUAD& c : colors) {
    const std::uint8_t q[4] = {c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
    stream.WriteBuffer(q, 4);
  }
}

std::uint32_t Packed(const std::uint8_t* bgr) {
  return bgr[0] | (static_cast<std::uint32_t>(bgr[1]) << 8) | (static_cast<std::uint32_t>(bgr[2]) << 16);
}

// Every colour of every frame when there are at most 256 of them.
bool ExactPalette(const TFrameStrip& strip, std::unordered_map<std::uint32_t, std::uint8_t>& index, std::vector<RGBQUAD>& colors) {
  for (int k = 0; k < strip.FrameCount(); ++k) {
    const TBitmap& f = strip.Frame(k);
    std::uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < f.Height(); ++y) {
      const std::uint8_t* p = f.ScanLine(y);
      for (int x = 0; x < f.Width(); ++x, p += 3) {
        const std::uint32_t c = Packed(p);
        if (c == last) continue;
        last = c;
        if (index.count(c)) continue;
        if (index.size() == 256) return false;
        index.emplace(c, static_cast<std::uint8_t>(index.size()));
        colors.push_back(RGBQUAD{p[0], p[1], p[2], 0});
      }
    }
  }
  return true;
}

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};

std::vector<std::uint8_t> Rgba(const TBitmap& f) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(f.Width()) * f.Height() * 4);
  std::size_t i = 0;
  for (int y = 0; y < f.Height(); ++y) {
    const std::uint8_t* p = f.ScanLine(y);
    for (int x = 0; x < f.Width(); ++x, p += 3, i += 4) {
      rgba[i] = p[2];
      rgba[i + 1] = p[1];
      rgba[i + 2] = p[0];
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

void WriteIndexRows(TStream& stream, const std::uint8_t* indices, int width, int height, std::int64_t stride) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  for (int y = height - 1; y >= 0; --y) {
    std::memcpy(row.data(), indices + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    stream.WriteBuffer(row.data(), stride);
  }
}

void WriteShared8(const TFrameStrip& strip, TStream& stream) {
  const int w = strip.Width(), h = strip.FrameHeight();
  const std::int64_t stride = StrideOf(w, 8);
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  std::vector<RGBQUAD> colors;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h);
  if (ExactPalette(strip, index, colors)) {
    WriteHeader(stream, w, strip.Height(), 8, colors);
    // Bottom-up rows: the last frame's last row comes first.
    for (int k = strip.FrameCount() - 1; k >= 0; --k) {
      const TBitmap& f = strip.Frame(k);
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = f.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) indices[static_cast<std::size_t>(y) * w + x] = index[Packed(p)];
      }
      WriteIndexRows(stream, indices.data(), w, h, stride);
    }
    return;
  }
  // More than 256 colours: what the exact search gathered before it gave up is no palette.
  colors.clear();
  index.clear();
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) throw EOutOfResources("Colour quantiser not available");
  std::unique_ptr<liq_histogram, LiqDeleter> histogram(liq_histogram_create(attr.get()));
  if (!histogram) throw EOutOfResources("Colour quantiser not available");
  for (int k = 0; k < strip.FrameCount(); ++k) {
    std::vector<std::uint8_t> rgba = Rgba(strip.Frame(k));
    std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!image || liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK)
      throw EOutOfMemory("Picture too large for the colour quantiser");
  }
  liq_result* raw = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw)
    throw EInvalidGraphicOperation("Colour quantisation failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned k = 0; k < palette->count; ++k)
    colors.push_back(RGBQUAD{palette->entries[k].b, palette->entries[k].g, palette->entries[k].r, 0});
  WriteHeader(stream, w, strip.Height(), 8, colors);
  for (int k = strip.FrameCount() - 1; k >= 0; --k) {
    std::vector<std::uint8_t> rgba = Rgba(strip.Frame(k));
    std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!image || liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
      throw EInvalidGraphicOperation("Colour quantisation failed");
    WriteIndexRows(stream, indices.data(), w, h, stride);
  }
}

void Write24(const TFrameStrip& strip, TStream& stream) {
  const int w = strip.Width(), h = strip.FrameHeight();
  const std::int64_t stride = StrideOf(w, 24);
  WriteHeader(stream, w, strip.Height(), 24, {});
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  for (int k = strip.FrameCount() - 1; k >= 0; --k)
    for (int y = h - 1; y >= 0; --y) {
      std::memcpy(row.data(), strip.Frame(k).ScanLine(y), static_cast<std::size_t>(w) * 3);
      stream.WriteBuffer(row.data(), stride);
    }
}

}  // namespace

void WriteBmpStrip(const TFrameStrip& strip, const TIOParamsVals& params, TStream& stream) {
  if (strip.FrameCount() == 0 || strip.Width() == 0 || strip.FrameHeight() == 0)
    throw EInvalidGraphicOperation("Cannot write an empty picture");
  if (strip.Height() > std::numeric_limits<std::int32_t>::max() || strip.Width() > std::numeric_limits<std::int32_t>::max() / 3)
    throw EInvalidGraphicOperation("BMP cannot hold a picture of " + std::to_string(strip.Width()) + " x " +
                                   std::to_string(strip.Height()));
  if (params.BitsPerSample == 8 && params.SamplesPerPixel == 1) return WriteShared8(strip, stream);
  if (params.BitsPerSample == 8 && params.SamplesPerPixel == 3) return Write24(strip, stream);
  throw EInvalidGraphicOperation("BMP strip cannot hold " + std::to_string(params.BitsPerSample) + " x " +
                                 std::to_string(params.SamplesPerPixel) + " bits per pixel");
}

TBmpStripReader::TBmpStripReader(TStream& stream) : stream_(stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t h[54];
  if (stream.Read(h, sizeof h) != sizeof h || h[0] != 'B' || h[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  const std::uint32_t offBits = Get32(h + 10), infoSize = Get32(h + 14);
  const std::int32_t width = static_cast<std::int32_t>(Get32(h + 18));
  const std::int32_t height = static_cast<std::int32_t>(Get32(h + 22));
  bits_ = static_cast<int>(Get16(h + 28));
  if (infoSize < 40 || width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min() ||
      Get32(h + 30) != 0 || (bits_ != 8 && bits_ != 24))
    throw EInvalidGraphic("Bitmap image is not valid");
  width_ = width;
  bottomUp_ = height > 0;
  height_ = height > 0 ? height : -static_cast<std::int64_t>(height);
  stride_ = StrideOf(width_, bits_);
  if (bits_ == 8) {
    std::uint32_t used = Get32(h + 46);
    if (used == 0 || used > 256) used = 256;
    stream.SetPosition(start + 14 + infoSize);
    std::vector<std::uint8_t> table(used * 4);
    if (stream.Read(table.data(), static_cast<std::int64_t>(table.size())) != static_cast<std::int64_t>(table.size()))
      throw EInvalidGraphic("Bitmap image is not valid");
    colors_.resize(256, RGBQUAD{0, 0, 0, 0});
    for (std::uint32_t i = 0; i < used; ++i) colors_[i] = RGBQUAD{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], 0};
  }
  dataStart_ = start + offBits;
  if (dataStart_ + stride_ * height_ > stream.Size()) throw EInvalidGraphic("Bitmap image is not valid");
}

void TBmpStripReader::ReadBand(std::int64_t top, TBitmap& picture) {
  const int rows = picture.Height();
  if (picture.PixelFormat() != pf24bit || picture.Width() != width_) picture.SetPixelFormat(pf24bit);
  if (picture.Width() != width_) picture.SetSize(width_, rows);
  if (top < 0 || top + rows > height_) throw EInvalidGraphicOperation("Scan line index out of range");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride_));
  for (int y = 0; y < rows; ++y) {
    const std::int64_t fileRow = bottomUp_ ? height_ - 1 - (top + y) : top + y;
    stream_.SetPosition(dataStart_ + fileRow * stride_);
    stream_.ReadBuffer(row.data(), stride_);
    std::uint8_t* out = picture.ScanLine(y);
    if (bits_ == 24) {
      std::memcpy(out, row.data(), static_cast<std::size_t>(width_) * 3);
    } else {
      for (int x = 0; x < width_; ++x, out += 3) {
        const RGBQUAD& c = colors_[row[static_cast<std::size_t>(x)]];
        out[0] = c.rgbBlue;
        out[1] = c.rgbGreen;
        out[2] = c.rgbRed;
      }
    }
  }
}
