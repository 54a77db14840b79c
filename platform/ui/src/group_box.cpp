/*
 * A plain group box, and a shape that fills itself with its brush colour, draws a black border and
 * passes left, right and middle presses to OnMouseDown.
 */
#include "ui/group_box.h"

#include <QMouseEvent>
#include <QPainter>

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& color) {
  brush_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), brush_);
  p.setPen(Qt::black);
  // Shrunk by one so the right and bottom edges fall inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TShape::mousePressEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (OnMouseDown && MouseArgs(event, button, shift))
    OnMouseDown(this, button, shift, event->position().toPoint().x(), event->position().toPoint().y());
}
