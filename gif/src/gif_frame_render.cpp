// A frame's rendering into a palette bitmap with its transparency mask, and its drawing. Only the
// operations the rest of the codec links against stand here so far; each raises until the
// rendering is built.
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

void TGIFSubImage::AssignInto(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    TBitmap* rendering = RenderBitmap();
    bitmap->Assign(rendering);
    return;
  }
  TGIFItem::AssignInto(dest);
}

TBitmap* TGIFSubImage::RenderBitmap() {
  if (RenderedBitmap()) return RenderedBitmap();
  if (IsEmpty()) return nullptr;
  RaiseGIFError("Frame rendering is not available in this build");
}

TRect TGIFSubImage::ScaleFrameRect(const TRect& d) const {
  const TGIFImage* image = OwnerImage();
  const int sw = image ? image->Width() : FrameWidth();
  const int sh = image ? image->Height() : FrameHeight();
  const int w = d.Width(), h = d.Height();
  return TRect{d.Left + MulDiv(FrameLeft(), w, sw), d.Top + MulDiv(FrameTop(), h, sh),
               d.Left + MulDiv(FrameLeft() + FrameWidth(), w, sw), d.Top + MulDiv(FrameTop() + FrameHeight(), h, sh)};
}

void TGIFSubImage::DrawFrame(TCanvas&, const TRect&, bool, bool) {
  RaiseGIFError("Frame drawing is not available in this build");
}
