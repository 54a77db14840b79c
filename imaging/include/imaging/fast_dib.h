#pragma once
// The fast effects' own bitmap: 8 bits with a colour table or 24 bits blue-green-red, rows padded
// to whole 32-bit words and stored bottom row first, as a device-independent bitmap keeps them.
// Effects that say "in storage order" walk these rows from row 0, the bottom of the picture.
#include <cstdint>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"

class TFastDIB {
public:
  TFastDIB() = default;
  TFastDIB(const TFastDIB&) = delete;
  TFastDIB& operator=(const TFastDIB&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bpp() const { return bpp_; }
  std::int64_t Stride() const { return stride_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // Row `row` in storage order: 0 is the bottom row of the picture.
  std::uint8_t* Row(int row) { return pixels_.data() + row * stride_; }
  const std::uint8_t* Row(int row) const { return pixels_.data() + row * stride_; }

  // The colour table of an 8-bit DIB (256 entries).
  std::vector<RGBQUAD> Colors;

private:
  friend void DibSetSize(TFastDIB& dib, int width, int height, int bitsPerPixel);
  int width_ = 0, height_ = 0, bpp_ = 24;
  std::int64_t stride_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// An empty (black) DIB of the given size; 8 or 24 bits per pixel. Negative sizes count as 0; a DIB
// above the raster layer's pixel limit raises EOutOfMemory.
void DibSetSize(TFastDIB& dib, int width, int height, int bitsPerPixel);
// Takes the bitmap's size and pixels. A 24-bit bitmap gives a 24-bit DIB; so does every other
// format, its pixels converted, since every effect works on blue-green-red triples.
void DibLoadFromBitmap(TFastDIB& dib, const TBitmap& bitmap);
// Copies the whole DIB onto the canvas's surface with its top-left corner at (x, y), clipped.
void DibDraw(const TFastDIB& dib, TCanvas& canvas, int x, int y);
// The same onto a bitmap directly.
void DibDraw(const TFastDIB& dib, TBitmap& dest, int x, int y);
