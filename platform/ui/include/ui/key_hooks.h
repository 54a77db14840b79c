#pragma once
// The key hooks of the forms' edit controls, run for a key press before the control's own handling.
#include <QKeyEvent>
#include <QObject>

#include <functional>

#include "ui/virtual_keys.h"

namespace ui {

using TKeyDownHook = std::function<void(QObject* sender, TKey& key, TShiftState shift)>;
using TKeyPressHook = std::function<void(QObject* sender, QChar& key)>;

// OnKeyDown sees the virtual key and the shift state, then OnKeyPress the typed character. False
// when OnKeyPress dropped the character (set it to null): the control must not see the key then.
inline bool RunKeyHooks(QObject* sender, const QKeyEvent& event, const TKeyDownHook& onKeyDown,
                        const TKeyPressHook& onKeyPress) {
  if (onKeyDown) {
    TKey key = VirtualKeyFromQt(event.key());
    onKeyDown(sender, key, ShiftStateOf(event.modifiers()));
  }
  if (onKeyPress && !event.text().isEmpty()) {
    QChar c = event.text().front();
    onKeyPress(sender, c);
    if (c.isNull()) return false;
  }
  return true;
}

}  // namespace ui
