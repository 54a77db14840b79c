/*
 * Keeps images scaled to the list's width and height in kBitmapFormat; Add gives the new index,
 * GetBitmap a copy, or a null image out of range.
 */
#include "ui/image_list.h"

#include "ui/picture.h"

int TImageList::Add(const QImage& image) {
  QImage scaled = image.size() == QSize(width_, height_)
                      ? image
                      : image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  images_.push_back(scaled.convertToFormat(kBitmapFormat));
  return Count() - 1;
}

QImage TImageList::GetBitmap(int index) const {
  if (index < 0 || index >= Count()) return QImage();
  return images_[index].copy();
}
