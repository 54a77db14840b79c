/*
 * Sets a widget's cursor from a TCursor and stores that TCursor as a dynamic property on the
 * widget. CursorOf reads the property back, not the Qt shape, since crArrow and crDefault both
 * show Qt::ArrowCursor.
 */
#include "ui/cursors.h"

#include <QCursor>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {
constexpr const char* kCursorProperty = "tarnivoCursor";

Qt::CursorShape ShapeOf(TCursor cursor) {
  switch (cursor) {
    case TCursor::crHourGlass: return Qt::WaitCursor;
    case TCursor::crHandPoint: return Qt::PointingHandCursor;
    case TCursor::crMultiDrag: return Qt::DragCopyCursor;
    case TCursor::crDrag: return Qt::DragMoveCursor;
    case TCursor::crIBeam: return Qt::IBeamCursor;
    case TCursor::crArrow:
    case TCursor::crDefault: return Qt::ArrowCursor;
  }
  return Qt::ArrowCursor;
}
}  // namespace

void SetCursor(QWidget* control, TCursor cursor) {
  if (!control) return;
  control->setProperty(kCursorProperty, static_cast<int>(cursor));
  // crDefault unsets the cursor, so the widget shows whatever its parent shows.
  if (cursor == TCursor::crDefault)
    control->unsetCursor();
  else
    control->setCursor(QCursor(ShapeOf(cursor)));
}

TCursor CursorOf(const QWidget* control) {
  if (!control) return TCursor::crDefault;
  QVariant v = control->property(kCursorProperty);
  // A widget never given a cursor here reads as crDefault.
  return v.isValid() ? static_cast<TCursor>(v.toInt()) : TCursor::crDefault;
}

}  // namespace ui
