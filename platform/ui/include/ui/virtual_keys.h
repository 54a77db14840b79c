#pragma once
// Key codes as the forms know them (the desktop's virtual-key numbers), mapped from Qt's keys, and
// the shift state of an event, mapped from Qt's modifiers and buttons.
#include <Qt>

#include <cstdint>

namespace ui {

using TKey = std::uint16_t;
inline constexpr TKey VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                      VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                      VK_DOWN = 40, VK_DELETE = 46;

// The virtual-key code of a Qt key; 0 for keys the forms never look at.
TKey VirtualKeyFromQt(int qtKey);

// Shift state of a key or mouse event.
struct TShiftState {
  bool Shift = false, Alt = false, Ctrl = false;
  bool Left = false, Right = false, Middle = false;
};

// The shift state of the keys and mouse buttons held during a Qt event (a key event holds no
// buttons).
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

}  // namespace ui
