#pragma once
// The twelve effects (imaging/frame_effects.h) as the windows show them. The chosen effect is the
// caption of the main window's Label11: the effect panel shows its choice there, and whoever applies
// the effect reads the caption once and hands the value on, so that names are compared in one place
// only.
#include <QString>

#include "imaging/frame_effects.h"

inline constexpr int kFrameEffectCount = static_cast<int>(EffectNames.size());

// The effect of a panel tag (0 to 11); None for any other.
TFrameEffect FrameEffectOfTag(int tag);
// Its name, as the label shows it ("Black/White").
QString FrameEffectCaption(TFrameEffect effect);
// The effect whose name equals the caption exactly (case-sensitive); None for any other text.
TFrameEffect FrameEffectOfCaption(const QString& caption);
