#pragma once
// The twelve effects as a value. The chosen effect is the caption of the main window's Label11:
// the effect panel shows its choice there, and whoever applies the effect reads the caption once
// and hands the value on, so that names are compared in one place only.
#include <QString>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/image_view.h"

// In the effect panel's tag order, the order of the image pack's EffectNames.
enum class TFrameEffect {
  None, BlackWhite, GrayScale, Emboss, Invert, Blur, Sharpen, Noise, Brighten, Red, Green, Blue
};
inline constexpr int kFrameEffectCount = 12;

// The effect of a panel tag (0 to 11); None for any other.
TFrameEffect FrameEffectOfTag(int tag);
// Its name, as the label shows it ("Black/White").
QString FrameEffectCaption(TFrameEffect effect);
// The effect whose name equals the caption exactly (case-sensitive); None for any other text.
TFrameEffect FrameEffectOfCaption(const QString& caption);

// The preview and the output forms of the effect (imaging/frame_effects.h), given as a value.
void DrawFrameWithEffect(TCanvas& canvas, TBitmap& bitmap, TFrameEffect effect);
void ApplyOutputEffect(TImageEnView& view, TFrameEffect effect);
