// The image as one bitmap of its logical screen: the first frame's rendering when it covers the
// screen, else the first frame drawn at its place on a bitmap of the screen's size.
#include "gif/gif_image.h"
#include "gif/gif_support.h"

void TGIFImage::AssignInto(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(RenderScreenBitmap());
    return;
  }
  TGraphic::AssignTo(dest);
}

TBitmap* TGIFImage::RenderScreenBitmap() {
  if (IsEmptyImage()) return nullptr;
  if (screenBitmap_) return screenBitmap_.get();
  screenBitmap_ = std::make_unique<TBitmap>();
  TBitmap* screen = screenBitmap_.get();
  screen->OnChange = [this](TPersistent*) { NotifyChanged(this); };
  try {
    TGIFSubImage& first = *FrameList().FrameAt(0);
    if (first.FrameWidth() == Width() && first.FrameHeight() == Height()) {
      screen->Assign(first.RenderBitmap());
      return screen;
    }
    screen->SetPalette(CopyPalette(ImagePalette()));
    screen->SetHeight(Height());
    screen->SetWidth(Width());
    first.DrawFrame(screen->Canvas(), Rect(0, 0, Width(), Height()), false, false);
  } catch (...) {
    // A half-made screen bitmap must not pass for the image's.
    if (screenBitmap_.get() == screen) screenBitmap_.reset();
    throw;
  }
  return screen;
}

TBitmap* TGIFImage::NewScreenBitmap() {
  if (screenBitmap_) return screenBitmap_.get();
  auto screen = std::make_unique<TBitmap>();
  screen->SetPalette(CopyPalette(ImagePalette()));
  screen->SetSize(Width(), Height());
  screenBitmap_ = std::move(screen);
  return screenBitmap_.get();
}
