#pragma once
// Resampling of the work image: nearest pixel, cubic B-spline or Lanczos 3, separable.
#include "gdi/bitmap.h"

enum TResampleFilter { rfNone, rfBSpline, rfLanczos3 };

// Returns a 24-bit picture of width x height made from source. An empty source, or a size of 0 or
// less, gives an empty picture. With rfNone every output pixel is the source pixel under its
// centre, so a same-size resample is an exact copy; the filters' weights sum to one exactly, so a
// constant picture stays constant.
void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter);
