#pragma once
// Reduction of a true-colour bitmap to an 8-bit palette bitmap: a palette chosen by the reduction
// mode, a lookup that fits it, and a dither engine chosen by the dither kind.
#include <cstdint>
#include <memory>

#include "gdi/bitmap.h"
#include "gdi/palette.h"
#include "gif/gif_dither.h"

// The image's ReductionMode byte; values above 9 name no mode.
enum class TColorReduction : std::uint8_t {
  ReduceNone = 0,
  ReduceWindows20 = 1,
  ReduceWindowsHalftone = 2,
  ReduceWindowsGray = 3,
  ReduceMonochrome = 4,
  ReduceGrayScale = 5,
  ReduceWebSafe = 6,
  ReduceQuantize = 7,
  ReduceQuantizeWindows = 8,
  ReducePalette = 9,
};
using enum TColorReduction;

// A new bitmap owned by the caller: 8 bits with a 256-entry colour table (the palette's colours,
// then black) for modes 1 to 9, a 24-bit copy for mode 0, and an empty bitmap when the mode, the
// dither kind or the palette gives nothing to convert with. The source bitmap is never changed: it
// is read through a 24-bit copy when it has another format. quantizeBits (mode 7) is taken in 1..8;
// palette (mode 9) stays the caller's.
std::unique_ptr<TBitmap> ReduceBitmapColors(const TBitmap& bitmap, TColorReduction mode, TDitherMode dither,
                                            int quantizeBits, HPALETTE palette);
