/*
 * Passes pointer enter and leave to the base picture first, then to any assigned handler.
 */
#include "qor_image.h"

#include <QEnterEvent>

void TQorImage::enterEvent(QEnterEvent* event) {
  TImage::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TQorImage::leaveEvent(QEvent* event) {
  TImage::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}
