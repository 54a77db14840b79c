#pragma once
// The cursor shapes the forms name, and setting them on controls.
class QWidget;

namespace ui {

enum class TCursor { crDefault, crArrow, crHourGlass, crHandPoint, crMultiDrag, crDrag, crIBeam };

void SetCursor(QWidget* control, TCursor cursor);
// The cursor last set on the control through SetCursor (crDefault when none was).
TCursor CursorOf(const QWidget* control);

}  // namespace ui
