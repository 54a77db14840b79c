/*
 * Blends two equal-size areas of one sprite into a cross-fade frame. Step copies the from and to
 * rectangles out of a 24-bit copy of the sprite, black wherever they leave it. It then moves each
 * byte of the normal frame toward the hover frame by level/256 of their difference, reading
 * products from one shared table. The sprite copy is remade only when the sprite's cache key
 * changes. The image returned is the object's own buffer, overwritten by the next Step.
 */
#include "ui/cross_fade.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "ui/picture.h"
#include "ui/ui_exceptions.h"

namespace {

constexpr int kLevels = 256;
constexpr int kDifferences = 511;  // −255 .. 255
constexpr int kBytesPerPixel = 3;  // kBitmapFormat
constexpr const char* SCrossFadeFormat = "Cross-fade needs 24-bit bitmaps";

using Table = std::array<std::array<std::int32_t, kDifferences>, kLevels>;

// The products never change, so every fade reads the same table instead of building its own.
const Table& SharedTable() {
  static const std::unique_ptr<Table> table = [] {
    auto t = std::make_unique<Table>();
    for (int i = 0; i < kLevels; ++i)
      for (int j = -255; j <= 255; ++j) (*t)[i][j + 255] = (i * j) >> 8;  // arithmetic: floor
    return t;
  }();
  return *table;
}

// A buffer of the size in kBitmapFormat, kept when it already is one.
void Reserve(QImage& buffer, const QSize& size) {
  if (buffer.size() != size || buffer.format() != kBitmapFormat) buffer = QImage(size, kBitmapFormat);
}

}  // namespace

std::int32_t TCrossFade::BlendTable(int level, int difference) {
  level = std::clamp(level, 0, kLevels - 1);
  difference = std::clamp(difference, -255, 255);
  return SharedTable()[level][difference + 255];
}

void TCrossFade::BlendFrames(QImage& normal, const QImage& hover, int level) {
  // Rows are read as 3 bytes a pixel, so any other format is refused before a byte is touched.
  if (normal.format() != kBitmapFormat || hover.format() != kBitmapFormat) throw EInvalidOperation(SCrossFadeFormat);
  const auto& row = SharedTable()[std::clamp(level, 0, kLevels - 1)];
  // Only the overlap of the two images is blended; bytes counts bytes per row, not pixels.
  const int bytes = std::min(hover.width(), normal.width()) * kBytesPerPixel;
  const int height = std::min(hover.height(), normal.height());
  for (int y = 0; y < height; ++y) {
    std::uint8_t* n = normal.scanLine(y);
    const std::uint8_t* h = hover.constScanLine(y);
    // Masking the signed step to a byte and adding modulo 256 gives the signed sum: n = 200, h =
    // 100, level 128 gives step -50, masked 206, and 200 + 206 = 406 wraps to 150.
    for (int i = 0; i < bytes; ++i) n[i] = static_cast<std::uint8_t>(n[i] + (row[h[i] - n[i] + 255] & 0xFF));
  }
}

void TCrossFade::TakeSprite(const QImage& sprite) {
  // The same image, by cache key, is not copied again. A null sprite leaves sprite_ empty, and
  // CopyArea then gives all black.
  if (spriteTaken_ && sprite.cacheKey() == spriteKey_) return;
  spriteKey_ = sprite.cacheKey();
  spriteTaken_ = true;
  if (sprite.isNull()) {
    sprite_ = QImage();
    return;
  }
  // Drawn over black, as a canvas copy of the sprite would give it.
  Reserve(sprite_, sprite.size());
  sprite_.fill(Qt::black);
  QPainter p(&sprite_);
  p.drawImage(QPoint(0, 0), sprite);
}

void TCrossFade::CopyArea(QImage& dest, const QRect& area) const {
  dest.fill(Qt::black);
  const QRect inside = area.intersected(sprite_.rect());
  if (inside.isEmpty()) return;
  // x is where the overlap starts inside dest: an area whose left is -2 over a sprite starting at
  // 0 gives x = 2, so its first two pixels stay black.
  const int x = inside.left() - area.left();
  const std::size_t bytes = static_cast<std::size_t>(inside.width()) * kBytesPerPixel;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    std::memcpy(dest.scanLine(y - area.top()) + x * kBytesPerPixel,
                sprite_.constScanLine(y) + inside.left() * kBytesPerPixel, bytes);
}

const QImage& TCrossFade::Step(const QImage& sprite, const QRect& from, const QRect& to, int level) {
  // An empty rectangle or two of different sizes gives a null image instead of a blend.
  if (from.isEmpty() || from.size() != to.size()) {
    normal_ = QImage();
    return normal_;
  }
  TakeSprite(sprite);
  Reserve(normal_, from.size());
  Reserve(hover_, from.size());
  CopyArea(normal_, from);
  CopyArea(hover_, to);
  BlendFrames(normal_, hover_, level);
  return normal_;
}
