#pragma once
// The cross-fade between two cells of a sprite: each step moves every colour byte of the first
// cell toward the matching byte of the second by level / 256 of their difference, rounded toward
// minus infinity. It works on the form layer's bitmaps (kBitmapFormat, three bytes a pixel) and
// keeps its buffers from step to step, so that a fade running every few milliseconds allocates
// only when the cell size or the sprite changes.
#include <QImage>
#include <QRect>

#include <cstdint>

class TCrossFade {
public:
  // Entry (level, difference) = level × difference shifted right by 8 bits, for levels 0..255 and
  // differences −255..255 (arguments outside are clamped). One table serves every fade.
  static std::int32_t BlendTable(int level, int difference);
  // Blends normal toward hover in place over the size both share. Both must be in kBitmapFormat;
  // any other format is refused with EInvalidOperation.
  static void BlendFrames(QImage& normal, const QImage& hover, int level);

  // One step: the sprite's area `from` blended toward its area `to` (both of the same size); parts
  // of an area outside the sprite count as black, as a canvas copy gives them. The sprite may be
  // of any format; it is converted once and again only when it changes. The result is this
  // object's buffer, valid until the next step; it is written in place as long as nobody keeps a
  // copy of it. A null image for an empty area.
  const QImage& Step(const QImage& sprite, const QRect& from, const QRect& to, int level);

private:
  void TakeSprite(const QImage& sprite);
  void CopyArea(QImage& dest, const QRect& area) const;

  QImage sprite_;              // the sprite in kBitmapFormat
  qint64 spriteKey_ = 0;       // the cache key of the sprite it was made from
  bool spriteTaken_ = false;
  QImage normal_;
  QImage hover_;
};
