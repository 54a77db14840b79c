#pragma once
// Colour operations of the image pack on a 24-bit picture.
#include <cstdint>
#include <vector>

#include "gdi/bitmap.h"

struct TRGB {
  std::uint8_t b = 0, g = 0, r = 0;
  bool operator==(const TRGB&) const = default;
};

// A colour value (system colours resolved) as its red, green and blue bytes.
TRGB ColorToTriple(TColor color);

// Every pixel's three channels become (R * 21 + G * 71 + B * 8) div 100. The bitmap ends 24-bit.
void MakeGray(TBitmap& bitmap);
// Every channel v becomes 255 - v. The bitmap ends 24-bit.
void MakeNegative(TBitmap& bitmap);
// Screen blend of upper over lower, per channel 255 - (((255 - a) * (255 - b)) >> 8), into lower.
// Both must be the same size; lower ends 24-bit.
void ScreenBlend(const TBitmap& upper, TBitmap& lower);
// alpha[i] := value for every pixel whose red, green and blue each lie within [low, high]. alpha
// is resized to the picture (new entries opaque, 255) first.
void SetColorRangeTransparent(const TBitmap& bitmap, std::vector<std::uint8_t>& alpha, TRGB low, TRGB high,
                              std::uint8_t value);

// Converts the bitmap to 24 bits per pixel in place when it is not already.
void EnsureTrueColor(TBitmap& bitmap);
