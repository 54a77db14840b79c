/*
 * Builds a tall picture out of equal frames and writes it as one uncompressed BMP, and reads such
 * a BMP back one band of rows at a time. TFrameStrip holds each frame as its own 24-bit bitmap of
 * the strip's width and frame height. The writers emit the header, then the frames last to first
 * with each frame's rows bottom-up, either at 8 bits with one palette for all frames or at 24
 * bits. The reader checks the header once, then seeks to each requested row on every ReadBand
 * call, so its stream must stay usable for the reader's lifetime.
 */
#include "imaging/frame_strip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "gdi/exceptions.h"
#include "palette_quantizer.h"
#include "writer_support.h"

// Negative sizes become 0.
TFrameStrip::TFrameStrip(int width, int frameHeight) : width_(std::max(width, 0)), frameHeight_(std::max(frameHeight, 0)) {}

void TFrameStrip::AppendFrame(const TBitmap& picture) {
  auto frame = std::make_unique<TBitmap>(width_, frameHeight_, pf24bit);
  if (width_ > 0 && frameHeight_ > 0) {
    // The frame starts black; the picture's top-left part is copied over it, clipped to the frame,
    // so a smaller or empty picture leaves the rest black.
    for (int y = 0; y < frameHeight_; ++y) std::memset(frame->ScanLine(y), 0, static_cast<std::size_t>(width_) * 3);
    const TBitmap* source = &picture;
    TBitmap trueColor;
    // Pictures of other depths are widened on a copy so rows can be copied byte for byte.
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

std::uint32_t Get16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16.
std::int64_t StrideOf(int width, int bits) { return ((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4; }

void WriteHeader(TStream& stream, int width, std::int64_t height, int bits, const std::vector<RGBQUAD>& colors) {
  const std::uint32_t paletteBytes = static_cast<std::uint32_t>(colors.size() * 4);
  const std::uint32_t offBits = 14 + 40 + paletteBytes;
  const std::int64_t imageBytes = StrideOf(width, bits) * height;
  const std::int64_t fileSize = offBits + imageBytes;
  writer::Bytes b;
  b.U16(0x4D42);  // "BM"
  // Sizes that do not fit the 32-bit fields are written as 0.
  b.U32(fileSize > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(fileSize));
  b.U32(0);
  b.U32(offBits);
  b.U32(40);
  b.U32(static_cast<std::uint32_t>(width));
  b.U32(static_cast<std::uint32_t>(height));
  b.U16(1);
  b.U16(static_cast<std::uint32_t>(bits));
  b.U32(0);  // no compression
  b.U32(imageBytes > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(imageBytes));
  b.U32(2835);
  b.U32(2835);
  b.U32(static_cast<std::uint32_t>(colors.size()));
  b.U32(0);
  for (const RGBQUAD& c : colors) {
    b.U8(c.rgbBlue);
    b.U8(c.rgbGreen);
    b.U8(c.rgbRed);
    b.U8(0);
  }
  b.Flush(stream);
}

void WriteIndexRows(TStream& stream, const std::uint8_t* indices, int width, int height, std::int64_t stride) {
  // Zero-filled once; only the first width bytes are overwritten, so the padding is always 0.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  for (int y = height - 1; y >= 0; --y) {
    std::memcpy(row.data(), indices + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    stream.WriteBuffer(row.data(), stride);
  }
}

void WriteShared8(const TFrameStrip& strip, TStream& stream) {
  const int w = strip.Width(), h = strip.FrameHeight();
  const std::int64_t stride = StrideOf(w, 8);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h);
  // Every colour of every frame when there are at most 256 of them.
  palette::TExactColors exact(256);
  bool fits = true;
  // The loop ends at the first frame for which Add reports failure.
  for (int k = 0; fits && k < strip.FrameCount(); ++k) fits = exact.Add(strip.Frame(k));
  if (fits) {
    WriteHeader(stream, w, strip.Height(), 8, exact.Colors());
    // Bottom-up rows: the last frame's last row comes first. Each frame is indexed by adding it
    // again, which finds every colour among those gathered and adds none.
    for (int k = strip.FrameCount() - 1; k >= 0; --k) {
      exact.Add(strip.Frame(k), indices.data());
      WriteIndexRows(stream, indices.data(), w, h, stride);
    }
    return;
  }
  // More than 256 colours: one palette for all frames from the quantiser.
  palette::TQuantizer quantizer(256);
  for (int k = 0; k < strip.FrameCount(); ++k) quantizer.Add(strip.Frame(k));
  WriteHeader(stream, w, strip.Height(), 8, quantizer.Quantize());
  for (int k = strip.FrameCount() - 1; k >= 0; --k) {
    quantizer.Remap(strip.Frame(k), indices.data());
    WriteIndexRows(stream, indices.data(), w, h, stride);
  }
}

void Write24(const TFrameStrip& strip, TStream& stream) {
  const int w = strip.Width(), h = strip.FrameHeight();
  const std::int64_t stride = StrideOf(w, 24);
  WriteHeader(stream, w, strip.Height(), 24, {});
  // Only the first 3 * w bytes are overwritten, so each row's padding stays 0.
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
  // Width is held to a third of the 32-bit maximum, so a 24-bit row's byte count fits.
  if (strip.Height() > std::numeric_limits<std::int32_t>::max() || strip.Width() > std::numeric_limits<std::int32_t>::max() / 3)
    throw EInvalidGraphicOperation("BMP cannot hold a picture of " + std::to_string(strip.Width()) + " x " +
                                   std::to_string(strip.Height()));
  // Only 8 x 1 (shared palette) and 8 x 3 (true colour) are written.
  if (params.BitsPerSample == 8 && params.SamplesPerPixel == 1) return WriteShared8(strip, stream);
  if (params.BitsPerSample == 8 && params.SamplesPerPixel == 3) return Write24(strip, stream);
  throw EInvalidGraphicOperation("BMP strip cannot hold " + std::to_string(params.BitsPerSample) + " x " +
                                 std::to_string(params.SamplesPerPixel) + " bits per pixel");
}

TBmpStripReader::TBmpStripReader(TStream& stream) : stream_(stream) {
  // Offsets in the header count from where the stream stood on entry.
  const std::int64_t start = stream.Position();
  std::uint8_t h[54];
  if (stream.Read(h, sizeof h) != sizeof h || h[0] != 'B' || h[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  const std::uint32_t offBits = Get32(h + 10), infoSize = Get32(h + 14);
  const std::int32_t width = static_cast<std::int32_t>(Get32(h + 18));
  const std::int32_t height = static_cast<std::int32_t>(Get32(h + 22));
  bits_ = static_cast<int>(Get16(h + 28));
  // The smallest 32-bit height is refused because its negation does not fit; a non-zero
  // compression field or a depth other than 8 or 24 is refused too.
  if (infoSize < 40 || width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min() ||
      Get32(h + 30) != 0 || (bits_ != 8 && bits_ != 24))
    throw EInvalidGraphic("Bitmap image is not valid");
  width_ = width;
  // A positive height means the last stored row is the top one; a negative one stores rows
  // top-down.
  bottomUp_ = height > 0;
  height_ = height > 0 ? height : -static_cast<std::int64_t>(height);
  stride_ = StrideOf(width_, bits_);
  if (bits_ == 8) {
    std::uint32_t used = Get32(h + 46);
    // A colour count of 0 or over 256 reads the full 256 entries, which follow the info header
    // whatever offBits says; entries past the count stay black.
    if (used == 0 || used > 256) used = 256;
    stream.SetPosition(start + 14 + infoSize);
    std::vector<std::uint8_t> table(used * 4);
    if (stream.Read(table.data(), static_cast<std::int64_t>(table.size())) != static_cast<std::int64_t>(table.size()))
      throw EInvalidGraphic("Bitmap image is not valid");
    colors_.resize(256, RGBQUAD{0, 0, 0, 0});
    for (std::uint32_t i = 0; i < used; ++i) colors_[i] = RGBQUAD{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], 0};
  }
  dataStart_ = start + offBits;
  // Every row must lie within the stream, so later band reads stay inside it.
  if (dataStart_ + stride_ * height_ > stream.Size()) throw EInvalidGraphic("Bitmap image is not valid");
}

void TBmpStripReader::ReadBand(std::int64_t top, TBitmap& picture) {
  const int rows = picture.Height();
  // The band's row count is the picture's height; its width and depth are set to the strip's.
  if (picture.PixelFormat() != pf24bit || picture.Width() != width_) picture.SetPixelFormat(pf24bit);
  if (picture.Width() != width_) picture.SetSize(width_, rows);
  if (top < 0 || top + rows > height_) throw EInvalidGraphicOperation("Scan line index out of range");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride_));
  for (int y = 0; y < rows; ++y) {
    // With a bottom-up height of 100, band top 10 and y 0 read stored row 89.
    const std::int64_t fileRow = bottomUp_ ? height_ - 1 - (top + y) : top + y;
    stream_.SetPosition(dataStart_ + fileRow * stride_);
    stream_.ReadBuffer(row.data(), stride_);
    std::uint8_t* out = picture.ScanLine(y);
    if (bits_ == 24) {
      std::memcpy(out, row.data(), static_cast<std::size_t>(width_) * 3);
    } else {
      for (int x = 0; x < width_; ++x, out += 3) {
        // An 8-bit row is expanded through the table into blue, green, red bytes.
        const RGBQUAD& c = colors_[row[static_cast<std::size_t>(x)]];
        out[0] = c.rgbBlue;
        out[1] = c.rgbGreen;
        out[2] = c.rgbRed;
      }
    }
  }
}
