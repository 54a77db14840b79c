#pragma once
// The main window's resample styles, in the order of its list: "Smooth", "Sharpen", "Sawtooth".
#include <optional>

#include "imaging/resample.h"

// The filter of a style: B-spline, Lanczos 3, nearest pixel; none for an index outside the list.
std::optional<TResampleFilter> ResampleFilterOfStyle(int styleIndex);
