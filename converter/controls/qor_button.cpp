/*
 * Draws the four-cell sprite button and runs its hover fade. Mouse enter and leave either draw the
 * hover or normal cell at once or, with the fade on, set a direction and start the timer. Each
 * FadeTick blends the normal and hover cells at fadeLevel_ and moves the level by 10 until it
 * passes 0 or 255, then draws the end cell and stops. Press and release stop any fade; a click
 * fires only when a left press is followed by a left release inside the button. DrawNow records
 * what it draws and repaints at once, and paintEvent uses drawingNow_ to tell these repaints from
 * the window system's.
 */
#include "qor_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

#include "ui/ui_exceptions.h"

namespace {

// Level change per tick. Starting from 0, a fade in draws blends at 0, 10, …, 250 and then reaches
// 260, so it shows 26 steps before the hover cell, about 260 ms.
constexpr int kFadeStep = 10;
constexpr int kFadeIntervalMs = 10;

}  // namespace

TQorButton::TQorButton(QWidget* owner) : QWidget(owner) {
  resize(105, 105);
  // The timer starts off; only entering or leaving the button turns it on.
  fadeTimer_.SetEnabled(false);
  fadeTimer_.SetInterval(kFadeIntervalMs);
  fadeTimer_.SetOnTimer([this] { FadeTick(); });
}

TQorButton::~TQorButton() { fadeTimer_.SetEnabled(false); }

void TQorButton::SetPicture(const TPicture& picture) {
  picture_.Assign(picture);
  if (picture_.Width() > 0 && picture_.Height() > 0) {
    // The sprite holds four cells side by side, so the button takes a quarter of its width; a 180
    // × 19 sprite gives a 45 × 19 button.
    resize(picture_.Width() / 4, picture_.Height());
    ani_ = true;
  }
  update();
}

void TQorButton::LoadPicture(const TPicture& picture) {
  picture_.Assign(picture);
  update();
}

QImage& TQorButton::PictureCanvas() {
  if (picture_.Empty())
    picture_.SetBitmap(NewBitmap(width(), height()));
  else if (!picture_.HasBitmap())
    throw EInvalidOperation(SImageCanvasNeedsBitmap);
  return picture_.Bitmap();
}

void TQorButton::ApplyHint() { setToolTip(showHint_ ? hint_ : QString()); }

QRect TQorButton::CellRect(int cell) const {
  int w = CellWidth();
  return QRect(cell * w, 0, w, CellHeight());
}

void TQorButton::DrawNow(const QImage& image, int cell) {
  shown_ = image;
  shownCell_ = cell;
  // A hidden button still records the image and cell, so ShownCell reports them, but it skips the
  // repaint.
  if (!isVisible()) return;
  // Set only around the immediate repaint(), so paintEvent keeps shown_ instead of resetting it to
  // the resting cell.
  drawingNow_ = true;
  repaint();
  drawingNow_ = false;
}

void TQorButton::DrawCell(int cell) {
  QRect r = CellRect(cell);
  // An empty rectangle (no picture, or one narrower than four pixels) shows nothing.
  DrawNow(r.isEmpty() ? QImage() : picture_.Image().copy(r), cell);
}

void TQorButton::StopFade() {
  fadeTimer_.SetEnabled(false);
  fadingIn_ = false;
  fadingOut_ = false;
}

void TQorButton::paintEvent(QPaintEvent*) {
  if (!drawingNow_) {
    // A repaint from the window system shows the resting cell, whatever was drawn before.
    int cell = isEnabled() ? 0 : 3;
    QRect r = CellRect(cell);
    shown_ = r.isEmpty() ? QImage() : picture_.Image().copy(r);
    shownCell_ = cell;
  }
  if (shown_.isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), shown_);
}

void TQorButton::enterEvent(QEnterEvent* event) {
  if (isEnabled()) {
    if (ani_) {
      // The level stays where it is, so a fade turned around midway goes back from there.
      fadingIn_ = true;
      fadingOut_ = false;
      fadeTimer_.SetEnabled(true);
    } else {
      DrawCell(1);
    }
  }
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TQorButton::leaveEvent(QEvent* event) {
  if (isEnabled()) {
    if (ani_) {
      fadingOut_ = true;
      fadingIn_ = false;
      fadeTimer_.SetEnabled(true);
    } else {
      DrawCell(0);
    }
  }
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TQorButton::mousePressEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (!MouseArgs(event, button, shift)) return;
  if (button == ui::TMouseButton::mbLeft) {
    StopFade();
    // The press puts the level at full, so a leave after the release fades out from the hover
    // cell.
    fadeLevel_ = 255;
    DrawCell(2);
    clickArmed_ = true;
  }
  QPoint at = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, button, shift, at.x(), at.y());
}

void TQorButton::mouseReleaseEvent(QMouseEvent* event) {
  ui::TMouseButton button;
  ui::TShiftState shift;
  if (!MouseArgs(event, button, shift)) return;
  QPoint at = event->position().toPoint();
  bool click = false;
  if (button == ui::TMouseButton::mbLeft) {
    // The hover cell comes back even when the pointer left the button since the press.
    StopFade();
    DrawCell(1);
    // Pressing inside, dragging out and releasing outside draws the hover cell but fires no
    // OnClick.
    click = clickArmed_ && rect().contains(at);
    clickArmed_ = false;
  }
  if (click && OnClick) OnClick(this);
  if (OnMouseUp) OnMouseUp(this, button, shift, at.x(), at.y());
}

void TQorButton::mouseMoveEvent(QMouseEvent* event) {
  const ui::TShiftState shift = MouseShift(event);
  QPoint at = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, shift, at.x(), at.y());
}

void TQorButton::FadeTick() {
  const int w = width(), h = height();
  // A button with no size has nothing to blend, so the fade stops without drawing.
  if (w <= 0 || h <= 0) {
    StopFade();
    return;
  }
  if (fadingIn_ || fadingOut_) {
    // The last step's picture is let go first, so that the fade writes its buffer in place.
    if (shownCell_ == kBlendShown) shown_ = QImage();
    // The fade takes its cells at the button's own size.
    const QImage& mixed = fade_.Step(picture_.Image(), QRect(0, 0, w, h), QRect(w, 0, w, h), fadeLevel_);
    DrawNow(mixed, kBlendShown);
    fadeLevel_ += fadingIn_ ? kFadeStep : -kFadeStep;
  }
  // While the level stays within 0..255 the fade goes on; once a step passes an end, the level is
  // clamped and that end's cell is drawn.
  if (fadeLevel_ >= 0 && fadeLevel_ <= 255) return;
  if (fadingIn_) {
    fadeLevel_ = 255;
    DrawCell(1);
  } else if (fadingOut_) {
    fadeLevel_ = 0;
    DrawCell(0);
  }
  // Also reached when neither direction is set, so a stray tick turns the timer off.
  StopFade();
}
