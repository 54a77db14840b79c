/*
 * Holds a picture as an image and a kind: bitmaps are converted to kBitmapFormat, other graphics
 * kept as given, and each change calls Changed. NewBitmap and CopyRect make and copy black-backed
 * bitmaps.
 */
#include "ui/picture.h"

#include <QPainter>

TPicture TPicture::FromBitmap(const QImage& image) {
  TPicture p;
  p.SetBitmap(image);
  return p;
}

void TPicture::SetBitmap(const QImage& image) {
  image_ = image.isNull() ? QImage() : image.convertToFormat(kBitmapFormat);
  kind_ = image_.isNull() ? Kind::Empty : Kind::Bitmap;
  Changed();
}

void TPicture::SetGraphic(const QImage& image) {
  image_ = image;
  kind_ = image_.isNull() ? Kind::Empty : Kind::Other;
  Changed();
}

bool TPicture::LoadBitmap(const QString& fileName) {
  QImage image(fileName);
  SetBitmap(image);
  // A file that cannot be read empties the picture and gives false.
  return !image.isNull();
}

void TPicture::Assign(const TPicture& other) {
  if (&other == this) return;
  kind_ = other.kind_;
  // A deep copy, so later pixel changes to either picture leave the other alone.
  image_ = other.image_.copy();
  Changed();
}

void TPicture::Clear() {
  kind_ = Kind::Empty;
  image_ = QImage();
  Changed();
}

QImage NewBitmap(int width, int height) {
  // A zero or negative size gives a null image.
  if (width <= 0 || height <= 0) return QImage();
  QImage image(width, height, kBitmapFormat);
  image.fill(Qt::black);
  return image;
}

void CopyRect(QImage& dest, const QRect& destRect, const QImage& source, const QRect& sourceRect) {
  if (dest.isNull() || destRect.isEmpty() || sourceRect.isEmpty()) return;
  // The parts of the source rectangle that lie outside the source read as black.
  QImage piece = NewBitmap(sourceRect.width(), sourceRect.height());
  if (!source.isNull()) {
    QPainter p(&piece);
    p.drawImage(QPoint(0, 0), source, sourceRect);
  }
  QPainter p(&dest);
  // Source mode writes the pixels as they are, without blending with what dest held.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // A piece of the same size is drawn as it is; any other size is scaled to destRect.
  if (piece.size() == destRect.size())
    p.drawImage(destRect.topLeft(), piece);
  else
    p.drawImage(destRect, piece);
}
