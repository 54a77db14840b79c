/*
 * Translates Qt key codes into TKey virtual-key codes, and Qt modifier and mouse-button flags into
 * a TShiftState.
 */
#include "ui/virtual_keys.h"

namespace ui {

TKey VirtualKeyFromQt(int qtKey) {
  // Letters and digits map by their offset from the first key: Qt::Key_C is two past Key_A, giving
  // 'C'.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<TKey>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<TKey>('0' + (qtKey - Qt::Key_0));
  switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    // The main Return key and the keypad Enter both give VK_RETURN.
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    // Any key not listed here, such as a function key, yields 0.
    default: return 0;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s;
  // Each field is true when its flag is set; other modifiers and buttons are dropped.
  s.Shift = modifiers & Qt::ShiftModifier;
  s.Ctrl = modifiers & Qt::ControlModifier;
  s.Alt = modifiers & Qt::AltModifier;
  s.Left = buttons & Qt::LeftButton;
  s.Right = buttons & Qt::RightButton;
  s.Middle = buttons & Qt::MiddleButton;
  return s;
}

}  // namespace ui
