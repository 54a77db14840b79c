/*
 * Pixel operations on bitmaps. The in-place ones first widen the bitmap to 24-bit rows stored
 * blue, green, red, then rewrite each row; the blend reads the upper layer pixel by pixel. The
 * transparency helper only reads pixels, filling a separate alpha vector of one byte per pixel in
 * row-major order.
 */
#include "imaging/color_ops.h"

#include "gdi/exceptions.h"

TRGB ColorToTriple(TColor color) {
  const COLORREF c = ColorToRGB(color);
  return TRGB{GetBValue(c), GetGValue(c), GetRValue(c)};
}

void EnsureTrueColor(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
}

void MakeGray(TBitmap& bitmap) {
  EnsureTrueColor(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* p = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
      // Weights 21, 71 and 8 sum to 100, so white stays 255; pure red gives 255 * 21 / 100 = 53.
      const int grey = (p[2] * 21 + p[1] * 71 + p[0] * 8) / 100;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(grey);
    }
  }
}

void MakeNegative(TBitmap& bitmap) {
  EnsureTrueColor(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* p = bitmap.ScanLine(y);
    for (int i = 0; i < bitmap.Width() * 3; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
}

void ScreenBlend(const TBitmap& upper, TBitmap& lower) {
  if (upper.Width() != lower.Width() || upper.Height() != lower.Height())
    throw EInvalidGraphicOperation("Layers differ in size");
  EnsureTrueColor(lower);
  for (int y = 0; y < lower.Height(); ++y) {
    std::uint8_t* b = lower.ScanLine(y);
    for (int x = 0; x < lower.Width(); ++x, b += 3) {
      const COLORREF a = upper.GetPixelRGB(x, y);
      const int top[3] = {GetBValue(a), GetGValue(a), GetRValue(a)};
      // The shift by 8 stands in for a division by 255: two channels of 128 give 255 - (127 * 127
      // >> 8) = 192.
      for (int c = 0; c < 3; ++c) b[c] = static_cast<std::uint8_t>(255 - (((255 - top[c]) * (255 - b[c])) >> 8));
    }
  }
}

void SetColorRangeTransparent(const TBitmap& bitmap, std::vector<std::uint8_t>& alpha, TRGB low, TRGB high,
                              std::uint8_t value) {
  const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height());
  // An alpha vector of the right length keeps its values, so ranges can be applied one after
  // another; any other length is reset to opaque.
  if (alpha.size() != count) alpha.assign(count, 255);
  std::size_t i = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x, ++i) {
      const COLORREF c = bitmap.GetPixelRGB(x, y);
      const std::uint8_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (r >= low.r && r <= high.r && g >= low.g && g <= high.g && b >= low.b && b <= high.b) alpha[i] = value;
    }
  }
}
