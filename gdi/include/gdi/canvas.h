#pragma once
// A drawing surface over a bitmap, in software. Colours are TColor values; system colours resolve
// through ColorToRGB.
#include <mutex>
#include "gdi/graphic.h"
#include "gdi/types.h"

class TBitmap;
class TGraphic;

// Raster operations of the block copies.
enum TCopyMode : std::uint32_t {
  cmSrcCopy = 0x00CC0020,
  cmSrcPaint = 0x00EE0086,  // dest | src
  cmSrcAnd = 0x008800C6,    // dest & src
  cmSrcInvert = 0x00660046, // dest ^ src
  cmBlackness = 0x00000042,
  cmWhiteness = 0x00FF0062,
};

struct TBrush {
  TColor Color = clWhite;
};
struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

class TCanvas {
public:
  explicit TCanvas(TBitmap* target) : target_(target) {}
  TBitmap* Target() const { return target_; }
  // False once the surface is gone (a painter checks this before each frame).
  bool HandleAllocated() const { return target_ != nullptr; }
  void Detach() { target_ = nullptr; }

  TBrush Brush;
  TPen Pen;
  TCopyMode CopyMode = cmSrcCopy;

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  // Fills the rectangle (clipped to the surface) with the brush colour.
  void FillRect(const TRect& rect);
  // Draws the graphic at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, TGraphic& graphic);
  // Draws the graphic stretched into rect.
  void StretchDraw(const TRect& rect, TGraphic& graphic);
  // Copies source's srcRect into destRect of this canvas, stretched (nearest pixel), with CopyMode.
  void CopyRect(const TRect& destRect, TCanvas& source, const TRect& srcRect);

  // Raised by drawing code that wrote to the surface directly, after its last write.
  TNotifyEvent OnChange;
  void Changed() {
    if (OnChange) OnChange(nullptr);
  }

  // Serialises drawing between a painter thread and its owner.
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  bool TryLock() { return mutex_.try_lock(); }

private:
  TBitmap* target_;  // not owned
  std::recursive_mutex mutex_;
};

// Stretched copy of source's srcRect into dest's destRect with a raster operation; nearest-pixel
// sampling, clipped to both bitmaps. Mirrored rectangles (negative extents) are honoured.
void StretchBlt(TBitmap& dest, const TRect& destRect, const TBitmap& source, const TRect& srcRect,
                TCopyMode rop);
// Unstretched copy of source's rectangle at src (of destRect's size) into destRect, except where the
// mask bit at maskOrigin + the same offset is set: there the destination stays. The mask is a
// 1-bit bitmap; pixels outside it count as clear.
void MaskBlt(TBitmap& dest, const TRect& destRect, const TBitmap& source, TPoint src, const TBitmap& mask,
             TPoint maskOrigin);
