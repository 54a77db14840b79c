#pragma once
// Reduction of a picture to a palette of 2, 16 or 256 colours for the writers below 24 bits. A
// picture that already has that few colours keeps them exactly; otherwise 4 and 8 bits get a
// palette from libimagequant and its dithered remap, and 1 bit the monochrome reducer.
#include <cstdint>
#include <vector>

#include "gdi/bitmap.h"

struct TIndexedPicture {
  int Width = 0, Height = 0;
  int Bits = 8;                 // 1, 4 or 8
  std::vector<RGBQUAD> Colors;  // at most 2^Bits entries
  std::vector<std::uint8_t> Indices;  // one per pixel, rows top to bottom
  std::uint8_t At(int x, int y) const { return Indices[static_cast<std::size_t>(y) * Width + x]; }
};

// The picture at 1, 4 or 8 bits per pixel. A palette bitmap of no more bits keeps its own colour
// table and indices.
TIndexedPicture ReduceColors(const TBitmap& picture, int bits);

// The picture as a palette bitmap of 1, 4 or 8 bits per pixel, reduced as above.
void ReduceToPaletteBitmap(const TBitmap& picture, int bits, TBitmap& out);
