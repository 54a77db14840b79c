/*
 * Converts between effect values, panel tags and the names in EffectNames; a tag outside the table
 * or an unknown caption gives None.
 */
#include "effect_catalogue.h"

#include <cstddef>
#include <string_view>

TFrameEffect FrameEffectOfTag(int tag) {
  return tag >= 0 && tag < kFrameEffectCount ? static_cast<TFrameEffect>(tag) : TFrameEffect::None;
}

QString FrameEffectCaption(TFrameEffect effect) {
  const std::string_view name = EffectNames[static_cast<std::size_t>(effect)];
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

TFrameEffect FrameEffectOfCaption(const QString& caption) { return EffectOf(caption.toStdString()); }
