/*
 * Maps the main window's resample style index to its filter.
 */
#include "resample_style.h"

std::optional<TResampleFilter> ResampleFilterOfStyle(int styleIndex) {
  switch (styleIndex) {
    case 0: return rfBSpline;
    case 1: return rfLanczos3;
    case 2: return rfNone;
    default: return std::nullopt;
  }
}
