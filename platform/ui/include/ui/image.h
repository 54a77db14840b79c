#pragma once
// The picture control: shows its picture at (0, 0), or stretched over the control, and raises the
// mouse events of a graphic control.
#include <QWidget>

#include <functional>

#include "ui/picture.h"
#include "ui/virtual_keys.h"

using TMouseEvent = std::function<void(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, ui::TShiftState shift, int x, int y)>;
using TNotify = std::function<void(QObject* sender)>;

// The keys and buttons held during a Qt mouse event, as the forms' shift state.
ui::TShiftState MouseShift(const class QMouseEvent* event);
// Fills the mouse-event arguments from a Qt event; false for buttons the forms do not know.
bool MouseArgs(const class QMouseEvent* event, ui::TMouseButton& button, ui::TShiftState& shift);

class TImage : public QWidget {
public:
  explicit TImage(QWidget* parent = nullptr);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  void SetStretch(bool stretch);

  TNotify OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  TPicture picture_;
  bool stretch_ = false;
  bool clickArmed_ = false;
};
