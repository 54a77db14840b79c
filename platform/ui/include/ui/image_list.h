#pragma once
// A list of equally sized pictures, taken out by index.
#include <QImage>
#include <QVector>

class TImageList {
public:
  TImageList(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a picture, scaled to the list's size when it differs; returns its index.
  int Add(const QImage& image);
  // A copy of the picture at index as a bitmap; a null image for an index outside the list.
  QImage GetBitmap(int index) const;

private:
  int width_, height_;
  QVector<QImage> images_;
};
