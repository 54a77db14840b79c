// The image as one bitmap of its logical screen: the first frame rendered, or the buffer an
// animation paints into.
#include "gif/gif_image.h"
#include "gif/gif_support.h"

void TGIFImage::AssignInto(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    TBitmap* screen = RenderScreenBitmap();
    if (screen)
      bitmap->Assign(screen);
    else
      bitmap->SetSize(0, 0);
    return;
  }
  TGraphic::AssignTo(dest);
}

TBitmap* TGIFImage::RenderScreenBitmap() {
  if (IsEmptyImage()) return nullptr;
  if (screenBitmap_) return screenBitmap_.get();
  screenBitmap_ = std::make_unique<TBitmap>();
  screenBitmap_->OnChange = [this](TPersistent*) { NotifyChanged(this); };
  TGIFSubImage* first = frameList_->FrameAt(0);
  try {
    if (first->FrameWidth() == Width() && first->FrameHeight() == Height()) {
      if (TBitmap* rendering = first->RenderBitmap()) screenBitmap_->Assign(rendering);
      return screenBitmap_.get();
    }
    if (const HPALETTE palette = ImagePalette()) screenBitmap_->SetPalette(CopyPalette(palette));
    screenBitmap_->SetHeight(Height());
    screenBitmap_->SetWidth(Width());
    first->DrawFrame(screenBitmap_->Canvas(), Rect(0, 0, Width(), Height()), false, false);
  } catch (...) {
    screenBitmap_.reset();
    throw;
  }
  return screenBitmap_.get();
}

TBitmap* TGIFImage::NewScreenBitmap() {
  if (screenBitmap_) return screenBitmap_.get();
  screenBitmap_ = std::make_unique<TBitmap>();
  if (const HPALETTE palette = ImagePalette()) screenBitmap_->SetPalette(CopyPalette(palette));
  screenBitmap_->SetSize(Width(), Height());
  return screenBitmap_.get();
}
