#pragma once
// A picture holder: empty, a bitmap, or another kind of graphic (a decoded JPEG, say). Bitmaps are
// kept as 24-bit blue-green-red rows, the pixel layout the converter's code reads directly.
#include <QImage>
#include <QString>

#include <functional>

class TPicture {
public:
  TPicture() = default;
  static TPicture FromBitmap(const QImage& image);

  bool Empty() const { return kind_ == Kind::Empty || image_.isNull(); }
  bool HasBitmap() const { return kind_ == Kind::Bitmap; }
  int Width() const { return image_.isNull() ? 0 : image_.width(); }
  int Height() const { return image_.isNull() ? 0 : image_.height(); }

  // The pixels of whatever the picture holds, for drawing.
  const QImage& Image() const { return image_; }
  // The bitmap itself, for code that changes its pixels; only meaningful while HasBitmap().
  QImage& Bitmap() { return image_; }

  // Holds image as a bitmap (converted to 24-bit blue-green-red).
  void SetBitmap(const QImage& image);
  // Holds image as a graphic that is not a bitmap.
  void SetGraphic(const QImage& image);
  // Loads a picture file (any format Qt reads; ":/…" for embedded pictures) as a bitmap. A file
  // that cannot be read leaves the picture empty and returns false.
  bool LoadBitmap(const QString& fileName);
  void Assign(const TPicture& other);
  void Clear();

  // Raised after every change made through the picture's own operations.
  std::function<void()> OnChange;
  void Changed() const {
    if (OnChange) OnChange();
  }

private:
  enum class Kind { Empty, Bitmap, Other };
  Kind kind_ = Kind::Empty;
  QImage image_;
};

// The pixel format of every bitmap of the form layer.
inline constexpr QImage::Format kBitmapFormat = QImage::Format_BGR888;
// A new bitmap of the size, all black.
QImage NewBitmap(int width, int height);
// Copies the source rectangle of source into the destination rectangle of dest, stretching when
// the sizes differ, as a canvas's CopyRect does; parts of the source outside it come out black.
void CopyRect(QImage& dest, const QRect& destRect, const QImage& source, const QRect& sourceRect);
