#pragma once
// The converter's twelve colour effects and the two places they are applied: the preview, which
// fits a decoded frame into the preview surface with black borders, resizes it bilinearly and
// gives it the effect; and the output, which gives the effect to the work image.
#include <array>
#include <cstddef>
#include <string_view>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/image_view.h"

// The effects in tag order (the effect panel's tags, the order of EffectNames); None, tag 0, is the
// state at start-up.
enum class TFrameEffect {
  None, BlackWhite, GrayScale, Emboss, Invert, Blur, Sharpen, Noise, Brighten, Red, Green, Blue
};

// The effect names in tag order, as the effect label shows them.
inline constexpr std::array<std::string_view, 12> EffectNames = {
    "None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
    "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};
static_assert(EffectNames.size() == static_cast<std::size_t>(TFrameEffect::Blue) + 1);

// The effect whose name equals the caption exactly (case-sensitive), tried in catalogue order from
// "Black/White" on; None when none matches.
TFrameEffect EffectOf(std::string_view caption);

// The largest rectangle of source's proportions centred in bounds, the same margin taken off both
// sides: left, top, right, bottom. Sources smaller than the bounds are enlarged. Empty bounds give
// an empty rectangle at their top-left corner, and the margin never exceeds half the bounds, so
// the size is never negative.
TRect FitRectKeepAspect(const TRect& source, const TRect& bounds);

// Fills the canvas black, fits the bitmap into it (bilinear resize), applies the preview form of
// the effect and draws the result at the fitted place. On return the bitmap holds the fitted,
// effected picture. An empty bitmap, or a canvas without a surface, does nothing.
void DrawFrameWithEffect(TCanvas& canvas, TBitmap& bitmap, TFrameEffect effect);

// The output form of the effect, applied to the view's work image in place.
void ApplyOutputEffect(TImageEnView& view, TFrameEffect effect);

// "Brighten" on a view: a second layer with a copy of the picture is screen-blended onto it and the
// two are merged; the view keeps one layer.
void BrightenView(TImageEnView& view);
