#pragma once
// TQorImage: a picture control that also tells when the pointer enters and leaves it.
#include "ui/image.h"

class QEnterEvent;

class TQorImage : public TImage {
public:
  explicit TQorImage(QWidget* parent = nullptr) : TImage(parent) {}

  TNotify OnMouseEnter;
  TNotify OnMouseLeave;

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
