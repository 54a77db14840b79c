/*
 * Converts pictures between the raster layer's TBitmap and the form layer's 24-bit blue-green-red
 * QImage, both ways. 24-bit bitmaps and converted images are copied row by row; other bitmap
 * formats are read pixel by pixel.
 */
#include "ui/bitmap_bridge.h"

#include <cstring>

#include "gdi/bitmap.h"
#include "ui/picture.h"

QImage BitmapToImage(const TBitmap& bitmap) {
  // An empty bitmap gives a null image.
  if (bitmap.Empty()) return QImage();
  const int w = bitmap.Width(), h = bitmap.Height();
  QImage image(w, h, kBitmapFormat);
  if (bitmap.PixelFormat() == pf24bit) {
    // Same byte order on both sides: rows are copied as they are.
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), static_cast<std::size_t>(w) * 3);
    return image;
  }
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w; ++x) {
      // Each colour is stored blue, green, red, three bytes per pixel, as kBitmapFormat lays them
      // out.
      COLORREF c = bitmap.GetPixelRGB(x, y);
      row[x * 3 + 0] = GetBValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetRValue(c);
    }
  }
  return image;
}

void ImageToBitmap(const QImage& image, TBitmap& bitmap) {
  if (image.isNull()) {
    // A null image leaves a 0 × 0 bitmap.
    bitmap.SetSize(0, 0);
    return;
  }
  // Any source format becomes three bytes per pixel, so each row copy below is width × 3 bytes.
  QImage bgr = image.convertToFormat(kBitmapFormat);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(bgr.width(), bgr.height());
  for (int y = 0; y < bgr.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3);
}
