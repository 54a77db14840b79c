#pragma once
// The converter's twelve colour effects and the two places they are applied: the preview, which
// fits a decoded frame into the preview surface with black borders, resizes it bilinearly and
// gives it the effect; and the output, which gives the effect to the work image.
#include <array>
#include <string>
#include <string_view>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/image_view.h"

// The effect names in tag order; tag 0, "None", is the state at start-up.
inline constexpr std::array<std::string_view, 12> EffectNames = {
    "None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
    "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};

// The tag of the effect whose name equals the caption exactly (case-sensitive), tried in catalogue
// order from "Black/White" on; 0 when none matches, "None" included.
int EffectTagOf(std::string_view caption);

// The largest rectangle of source's proportions centred in bounds, the same margin taken off both
// sides: left, top, right, bottom. Sources smaller than the bounds are enlarged. Empty bounds give
// an empty rectangle at their top-left corner, and the margin never exceeds half the bounds, so
// the size is never negative.
TRect FitRectKeepAspect(const TRect& source, const TRect& bounds);

// Fills the canvas black, fits the bitmap into it (bilinear resize), applies the preview form of
// the effect named by caption and draws the result at the fitted place. On return the bitmap
// holds the fitted, effected picture. An empty bitmap, or a canvas without a surface, does nothing.
void DrawFrameWithEffect(TCanvas& canvas, TBitmap& bitmap, std::string_view caption);

// The output form of the effect named by caption, applied to the view's work image in place.
void ApplyOutputEffect(TImageEnView& view, std::string_view caption);

// "Brighten" on a view: a second layer with a copy of the picture is screen-blended onto it and the
// two are merged; the view keeps one layer.
void BrightenView(TImageEnView& view);
