#pragma once
// Resampling of the work image: nearest pixel, cubic B-spline or Lanczos 3, separable.
#include "gdi/bitmap.h"

enum TResampleFilter { rfNone, rfBSpline, rfLanczos3 };

// Returns a 24-bit picture of width x height made from source. An empty source, or a size of 0 or
// less, gives an empty picture. With rfNone every output pixel is the source pixel under its
// centre, so a same-size resample is an exact copy; the filters' weights sum to one exactly, so a
// constant picture stays constant. The filters stay within 1 per channel of the same filter worked
// out in double precision. threads: 1 keeps the work on the caller's thread; 0 lets a large frame's
// output rows be split over the machine's cores; n > 1 asks for n threads. The result is the same
// whichever count does the work.
void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter,
                    int threads = 0);
