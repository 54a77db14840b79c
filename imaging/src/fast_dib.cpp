/*
 * Loads bitmaps into DIBs whose rows are stored bottom-up, and draws them back. DibSetSize gives a
 * DIB its size and depth, and DibLoadFromBitmap always fills a 24-bit DIB. DibDraw copies rows
 * back into a bitmap, clipped to it, flipping the row order again.
 */
#include "imaging/fast_dib.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/exceptions.h"

void DibSetSize(TFastDIB& dib, int width, int height, int bitsPerPixel) {
  if (bitsPerPixel != 8 && bitsPerPixel != 24) throw EInvalidGraphicOperation("DIB bit depth not supported");
  // Negative sizes become 0; the size check throws before any field of dib changes, and the new
  // pixels are all 0.
  width = std::max(0, width);
  height = std::max(0, height);
  const std::int64_t stride = RowStrideOf(width, bitsPerPixel);
  const std::int64_t bytes = stride * height;
  if (bytes > TBitmap::MaxPixelBytes)
    throw EOutOfMemory("Bitmap too large: " + std::to_string(width) + " x " + std::to_string(height));
  dib.pixels_.assign(static_cast<std::size_t>(bytes), 0);
  dib.width_ = width;
  dib.height_ = height;
  dib.bpp_ = bitsPerPixel;
  dib.stride_ = stride;
  dib.Colors.clear();
  // An 8-bit DIB gets a full 256-entry colour table, every entry zero until the caller fills it.
  if (bitsPerPixel == 8) dib.Colors.resize(256);
}

void DibLoadFromBitmap(TFastDIB& dib, const TBitmap& bitmap) {
  DibSetSize(dib, bitmap.Width(), bitmap.Height(), 24);
  const int h = dib.Height(), w = dib.Width();
  for (int y = 0; y < h; ++y) {
    // Bitmap row y goes to DIB row h - 1 - y: with h = 3 the top row is stored last.
    std::uint8_t* dst = dib.Row(h - 1 - y);
    if (bitmap.PixelFormat() == pf24bit) {
      std::memcpy(dst, bitmap.ScanLine(y), static_cast<std::size_t>(w) * 3);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const COLORREF c = bitmap.GetPixelRGB(x, y);
      dst[3 * x] = GetBValue(c);
      dst[3 * x + 1] = GetGValue(c);
      dst[3 * x + 2] = GetRValue(c);
    }
  }
}

void DibDraw(const TFastDIB& dib, TBitmap& dest, int x, int y) {
  const int x0 = std::max(0, x), x1 = std::min(dest.Width(), x + dib.Width());
  const int y0 = std::max(0, y), y1 = std::min(dest.Height(), y + dib.Height());
  if (x0 >= x1 || y0 >= y1) return;
  for (int dy = y0; dy < y1; ++dy) {
    // The DIB row under destination row dy, counted from the bottom: a DIB of height 4 drawn at y
    // = -1 gives dest row 0 from storage row 2.
    const std::uint8_t* src = dib.Row(dib.Height() - 1 - (dy - y));
    std::uint8_t* dst = dest.ScanLine(dy);
    if (dib.Bpp() == 24 && dest.PixelFormat() == pf24bit) {
      std::memcpy(dst + 3 * x0, src + 3 * (x0 - x), static_cast<std::size_t>(x1 - x0) * 3);
      continue;
    }
    for (int dx = x0; dx < x1; ++dx) {
      const int sx = dx - x;
      COLORREF c;
      if (dib.Bpp() == 8) {
        const RGBQUAD& q = dib.Colors[src[sx]];
        c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      } else {
        c = RGB(src[3 * sx + 2], src[3 * sx + 1], src[3 * sx]);
      }
      if (dest.PixelFormat() == pf24bit) {
        dst[3 * dx] = GetBValue(c);
        dst[3 * dx + 1] = GetGValue(c);
        dst[3 * dx + 2] = GetRValue(c);
      } else {
        dest.SetPixelRGB(dx, dy, c);
      }
    }
  }
}

// Draws only when the canvas has a target bitmap.
void DibDraw(const TFastDIB& dib, TCanvas& canvas, int x, int y) {
  if (canvas.Target()) DibDraw(dib, *canvas.Target(), x, y);
}
