#include "effect_catalogue.h"

#include <cstddef>

#include "imaging/frame_effects.h"

static_assert(kFrameEffectCount == static_cast<int>(EffectNames.size()));

namespace {
// The image pack takes the effect by its name.
std::string_view NameOf(TFrameEffect effect) { return EffectNames[static_cast<std::size_t>(effect)]; }
}  // namespace

TFrameEffect FrameEffectOfTag(int tag) {
  return tag >= 0 && tag < kFrameEffectCount ? static_cast<TFrameEffect>(tag) : TFrameEffect::None;
}

QString FrameEffectCaption(TFrameEffect effect) {
  const std::string_view name = NameOf(effect);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

TFrameEffect FrameEffectOfCaption(const QString& caption) {
  return FrameEffectOfTag(EffectTagOf(caption.toStdString()));
}

void DrawFrameWithEffect(TCanvas& canvas, TBitmap& bitmap, TFrameEffect effect) {
  DrawFrameWithEffect(canvas, bitmap, NameOf(effect));
}

void ApplyOutputEffect(TImageEnView& view, TFrameEffect effect) { ApplyOutputEffect(view, NameOf(effect)); }
