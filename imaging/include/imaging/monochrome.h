#pragma once
// Black-and-white reduction through the GIF codec's monochrome reducer: a GIF image set to the
// monochrome reduction takes the bitmap as its one frame, and the bitmap takes the image back.
// Every pixel becomes black or white by the codec's monochrome lookup and the chosen dither kind.
#include "gdi/bitmap.h"

// The bitmap in place; the GIF image is freed also when a step fails. Leaves the codec's default
// quantise bits as they were.
void ReduceToBlackWhite(TBitmap& bitmap, int ditherKind);

// The 1-bit BMP options' conversion: the default quantise bits are 1 only while the reducer image
// is created and back to their value before at once (also when the creation fails), so the value 1
// reaches that image only; the bitmap ends 1 bit per pixel.
void ConvertToBlackWhiteBmp(TBitmap& bitmap, int ditherKind);
