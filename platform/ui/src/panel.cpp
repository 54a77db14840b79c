/*
 * Simple painted controls: a panel filled with one colour, a bevel drawn dark on its top and left
 * and light on its bottom and right, and a paint box with an off-screen canvas that OnPaint and
 * other code draw on, shown at each paint.
 */
#include "ui/panel.h"

#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color_);
}

TBevel::TBevel(QWidget* parent) : QWidget(parent) {
  // The bevel lets presses fall through to whatever lies under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

QImage& TPaintBox::Canvas() {
  // A resize remakes the canvas, transparent, so earlier drawing is lost.
  if (canvas_.size() != size()) {
    canvas_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
  }
  // Outside OnPaint the caller is about to draw, so a repaint is queued; inside it, that would
  // only queue another paint.
  if (!painting_) update();
  return canvas_;
}

void TPaintBox::paintEvent(QPaintEvent*) {
  if (OnPaint) {
    painting_ = true;
    OnPaint(this);
    painting_ = false;
  }
  if (canvas_.isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), canvas_);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (!MouseArgs(event, button, shift)) return;
  const QPoint at = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, button, shift, at.x(), at.y());
}
