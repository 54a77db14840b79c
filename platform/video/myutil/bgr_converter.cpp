#include "bgr_converter.h"

#include <cstring>

#include "media_limits.h"

namespace {

// swscale's vector loops store whole blocks of pixels, so a row's last block runs past the row's
// last pixel (FFmpeg 5.1's quick 4:2:0 road to packed pixels writes up to 15 pixels, 45 bytes, too
// many; its planar writers up to 7 bytes). Within the picture that lands in the row's padding or
// the next row, which is written after it; behind the last row it needs room of its own: a block
// of 64 pixels more follows the picture.
constexpr std::int64_t TailRoom = 64 * 3;
// Behind each plane's part of a row when a picture goes through planar GBR.
constexpr std::int64_t PlaneRoom = 64;

// Luma-chroma pictures: swscale's packed writers work a pixel at a time at exact rounding, some
// ten times slower than its planar GBR writers, which give the very same values. RGB and palette
// pictures have quick roads of their own to packed pixels.
bool ViaPlanes(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

}  // namespace

BgrConverter::~BgrConverter() { sws_freeContext(context_); }

bool BgrConverter::Convert(const AVFrame* frame, std::string& error) {
  const int w = frame->width, h = frame->height;
  if (!PictureSizeAllowed(w, h)) {
    error = PictureSizeOutOfRange;
    return false;
  }
  const auto format = static_cast<AVPixelFormat>(frame->format);
  if (format == AV_PIX_FMT_NONE || !sws_isSupportedInput(format)) {
    error = "unsupported pixel format";
    return false;
  }
  const bool planes = ViaPlanes(format);
  // The bicubic filter, with swscale's exact rounding and the chroma taken at full resolution on
  // the way in and out: its quick 4:2:0 road rounds every channel down by up to two levels.
  SwsContext* next = sws_getCachedContext(context_, w, h, format, w, h, planes ? AV_PIX_FMT_GBRP : AV_PIX_FMT_BGR24,
                                          SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                          nullptr, nullptr, nullptr);
  if (!next) {
    // sws_getCachedContext has already freed the old context.
    context_ = nullptr;
    error = "could not create the picture converter";
    return false;
  }
  if (next != context_) {
    context_ = next;
    contextColorspace_ = contextRange_ = -1;
  }

  // Take the picture's own colour matrix and range, as FFmpeg's own scaler does, so a frame tagged
  // BT.709 or full range is not shown with the BT.601 studio-range defaults.
  const int colorspace = frame->colorspace;
  const int range = frame->color_range;
  if (colorspace != contextColorspace_ || range != contextRange_) {
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context_, &inverse, &srcRange, &table, &dstRange, &brightness,
                                 &contrast, &saturation) >= 0) {
      const int* coefficients = sws_getCoefficients(colorspace);
      // Without a range of its own the picture keeps the one its format implies.
      if (range != AVCOL_RANGE_UNSPECIFIED) srcRange = range == AVCOL_RANGE_JPEG ? 1 : 0;
      sws_setColorspaceDetails(context_, coefficients, srcRange, table, dstRange, brightness,
                               contrast, saturation);
    }
    contextColorspace_ = colorspace;
    contextRange_ = range;
  }

  // Through planar GBR each row holds its green, blue and red parts side by side and is then
  // interleaved in place, so the picture needs no second buffer.
  const std::int64_t part = AlignedRow(w + PlaneRoom);
  const std::int64_t stride = planes ? 3 * part : AlignedRow(std::int64_t(w) * 3);
  if (!picture_.Shape(w, h, stride, std::size_t(stride * h + TailRoom), error)) return false;
  std::uint8_t* const base = picture_.Data();
  std::uint8_t* dst[4] = {base, nullptr, nullptr, nullptr};
  int dstStride[4] = {int(stride), 0, 0, 0};
  if (planes) {
    dst[1] = base + part;  // GBRP's planes come green, blue, red
    dst[2] = base + 2 * part;
    dstStride[1] = dstStride[2] = int(stride);
  }
  const int rows = sws_scale(context_, frame->data, frame->linesize, 0, h, dst, dstStride);
  if (rows != h) {
    error = rows < 0 ? AVErrorText(rows) : "picture conversion incomplete";
    return false;
  }
  if (planes) {
    row_.resize(std::size_t(stride));
    for (int y = 0; y < h; ++y) {
      std::uint8_t* out = base + std::int64_t(y) * stride;
      std::memcpy(row_.data(), out, row_.size());
      const std::uint8_t* g = row_.data();
      const std::uint8_t* b = g + part;
      const std::uint8_t* r = g + 2 * part;
      for (int x = 0; x < w; ++x, out += 3) {
        out[0] = b[x];
        out[1] = g[x];
        out[2] = r[x];
      }
    }
  }
  return true;
}
