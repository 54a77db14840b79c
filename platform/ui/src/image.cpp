/*
 * An image control that draws a TPicture at its top-left or stretched over the whole control,
 * repainting whenever the picture changes. It turns Qt mouse events into OnMouseDown, OnMouseUp,
 * OnMouseMove and OnClick calls. MouseArgs is also used by the shape and the paint box.
 */
#include "ui/image.h"

#include <QMouseEvent>
#include <QPainter>

ui::TShiftState MouseShift(const QMouseEvent* event) { return ui::ShiftStateOf(event->modifiers(), event->buttons()); }

// Only left, right and middle buttons are reported; any other gives false and the caller drops the
// event.
bool MouseArgs(const QMouseEvent* event, ui::TMouseButton& button, ui::TShiftState& shift) {
  switch (event->button()) {
    case Qt::LeftButton: button = ui::TMouseButton::mbLeft; break;
    case Qt::RightButton: button = ui::TMouseButton::mbRight; break;
    case Qt::MiddleButton: button = ui::TMouseButton::mbMiddle; break;
    default: return false;
  }
  shift = MouseShift(event);
  return true;
}

TImage::TImage(QWidget* parent) : QWidget(parent) {
  // With tracking on, moves arrive with no button held, so OnMouseMove sees hovering too.
  setMouseTracking(true);
  picture_.OnChange = [this] { update(); };
}

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  if (picture_.Empty()) return;
  QPainter p(this);
  if (stretch_)
    p.drawImage(rect(), picture_.Image());
  else
    p.drawImage(QPoint(0, 0), picture_.Image());
}

void TImage::mousePressEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (!MouseArgs(event, button, shift)) return;
  if (button == ui::TMouseButton::mbLeft) clickArmed_ = true;
  QPoint at = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, button, shift, at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (!MouseArgs(event, button, shift)) return;
  QPoint at = event->position().toPoint();
  // A press inside and a release outside is no click, nor is a release with no earlier left press
  // here.
  bool click = button == ui::TMouseButton::mbLeft && clickArmed_ && rect().contains(at);
  if (button == ui::TMouseButton::mbLeft) clickArmed_ = false;
  // A click is a left press and a left release over the control; it comes before the mouse-up.
  if (click && OnClick) OnClick(this);
  if (OnMouseUp) OnMouseUp(this, button, shift, at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  const ui::TShiftState shift = MouseShift(event);
  QPoint at = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, shift, at.x(), at.y());
}
