// Drawing the image on a canvas: its first frame, or its animation through a painter
// (gif_image_painting.cpp), and the screen bitmap stretched or tiled into a rectangle.
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/gif_support.h"

void TGIFImage::DrawImage(TCanvas& canvas, const TRect& rect) {
  if (drawBusy_ || IsEmptyImage()) return;
  drawBusy_ = true;
  struct Release {
    bool* flag;
    ~Release() {
      if (flag) *flag = false;
    }
  } release{&drawBusy_};
  if (frameList_->ItemCount() == 1 || (DrawFlags & DrawAnimated) == 0) {
    frameList_->FrameAt(0)->DrawFrame(canvas, rect, (DrawFlags & DrawTiled) != 0, (DrawFlags & DrawTransparent) != 0);
    return;
  }
  // When the image is freed during a play on this thread, nothing of it may be touched afterwards.
  if (!DrawImageAnimated(*this, canvas, rect)) release.flag = nullptr;
}

void TGIFImage::DrawScreenBitmap(TCanvas& canvas, const TRect& rect) {
  TBitmap* screen = RenderScreenBitmap();
  if (!screen) return;
  if ((DrawFlags & DrawTiled) == 0) {
    canvas.StretchDraw(rect, *screen);
    return;
  }
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  for (int x = rect.Left; x < rect.Right; x += w)
    for (int y = rect.Top; y < rect.Bottom; y += h) canvas.StretchDraw(Rect(x, y, x + w, y + h), *screen);
}

void TGIFImage::DropScreenBitmap() {
  if (activePainter_) activePainter_->StopPainting();
  screenBitmap_.reset();
}
