// Drawing the image on a canvas: the first frame for an image that does not animate, the painters'
// animation otherwise (gif_image_painting.cpp), and the screen bitmap stretched or tiled.
#include <algorithm>

#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/gif_support.h"

void TGIFImage::DrawImage(TCanvas& canvas, const TRect& rect) {
  if (drawBusy_ || IsEmptyImage()) return;
  drawBusy_ = true;
  bool imageStands = true;
  try {
    if (FrameList().ItemCount() == 1 || !HasAny(DrawFlags, DrawAnimated)) {
      FrameList().FrameAt(0)->DrawFrame(canvas, rect, HasAny(DrawFlags, DrawTiled), HasAny(DrawFlags, DrawTransparent));
    } else {
      // The animation's own path; false when the image was freed while it played.
      imageStands = DrawImageAnimated(*this, canvas, rect);
    }
  } catch (...) {
    drawBusy_ = false;
    throw;
  }
  if (imageStands) drawBusy_ = false;
}

void TGIFImage::DrawScreenBitmap(TCanvas& canvas, const TRect& rect) {
  TBitmap* screen = RenderScreenBitmap();
  if (!screen) return;
  if (!HasAny(DrawFlags, DrawTiled)) {
    canvas.StretchDraw(rect, *screen);
    return;
  }
  // At least one pixel per step, so that an image of zero size cannot tile forever.
  const int w = std::max(Width(), 1), h = std::max(Height(), 1);
  for (std::int64_t x = rect.Left; x < rect.Right; x += w)
    for (std::int64_t y = rect.Top; y < rect.Bottom; y += h)
      canvas.StretchDraw(Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + Width(), static_cast<int>(y) + Height()),
                         *screen);
}

void TGIFImage::DropScreenBitmap() {
  if (activePainter_) activePainter_->StopPainting();  // without waiting
  screenBitmap_.reset();
}
