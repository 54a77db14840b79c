// A frame that takes the content of another frame: descriptor, pixels, local colour table, its own
// copies of the extensions, and the rendering.
#include <cstring>

#include "gdi/stream.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"

void TGIFSubImage::CopyFromFrame(const TGIFSubImage& source) {
  if (&source == this) return;
  ClearFrame();
  if (source.IsEmpty()) return;
  // Set directly: the frame is being filled, the logical screen is not checked.
  descriptor_ = source.descriptor_;
  hasTransparency_ = source.hasTransparency_;
  AllocatePixels();
  if (PixelData() && source.PixelData())
    std::memcpy(PixelData(), source.PixelData(), static_cast<std::size_t>(PixelDataSize()));
  localColorTable_->AssignFrom(source.localColorTable_.get());
  if (source.frameExtensions_->ItemCount() > 0) {
    // Every extension is duplicated by its own save and load, so a copy owns all of its parts.
    TMemoryStream buffer;
    const_cast<TGIFExtensionList&>(*source.frameExtensions_).SaveToStream(buffer);
    buffer.SetPosition(0);
    frameExtensions_->LoadFromStream(buffer, this);
  }
  if (source.HasRenderedBitmap()) NewRenderedBitmap()->Assign(source.RenderedBitmap());
}
