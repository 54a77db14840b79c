// The image on the clipboard: the GIF bytes under the "GIF Image" format, beside a plain bitmap of
// the logical screen for programs that know no GIF.
#include <new>

#include "gdi/clipboard.h"
#include "gdi/stream.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

namespace {

void LoadBytes(TMemoryStream& stream, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
}

}  // namespace

void TGIFImage::LoadFromClipboard(TClipboardFormat format, const std::vector<std::uint8_t>* data,
                                  HPALETTE palette) {
  if (!data) data = Clipboard().Bytes(format);
  if (data && GIFClipboardFormat != 0 && format == GIFClipboardFormat) {
    TMemoryStream stream;
    LoadBytes(stream, *data);
    LoadFromStream(stream);
    return;
  }
  if (data && format == CF_BITMAP) {
    TBitmap bitmap;
    TMemoryStream stream;
    LoadBytes(stream, *data);
    bitmap.LoadFromStream(stream);
    // The palette gives the bitmap's indices their colours, as it does for a clipboard bitmap.
    if (palette && bitmap.BitsPerPixel() <= 8) {
      if (HPALETTE copy = CopyPalette(palette)) bitmap.SetPalette(copy);
    }
    AssignFrom(&bitmap);
    return;
  }
  RaiseGIFError(gifmsg::UnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboard(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                                HPALETTE& palette) {
  if (IsEmptyImage()) return;
  TBitmap* screen = RenderScreenBitmap();
  if (!screen) return;

  // What a bitmap gives the clipboard: its BMP bytes and a copy of its palette for the caller.
  TMemoryStream bitmapBytes;
  screen->SaveToStream(bitmapBytes);
  std::vector<std::uint8_t> bitmapData = bitmapBytes.Bytes();
  TPaletteHandle bitmapPalette(screen->Palette() ? CopyPalette(screen->Palette()) : 0);

  TMemoryStream gif;
  SaveToStream(gif);
  format = CF_BITMAP;
  data = std::move(bitmapData);
  palette = bitmapPalette.release();

  std::vector<std::uint8_t> block;
  try {
    block = gif.Bytes();
  } catch (const std::bad_alloc&) {
    // No memory for the GIF block: the clipboard gets the bitmap only.
    return;
  }
  if (!Clipboard().SetAsBytes(GIFClipboardFormat, std::move(block))) {
    // The caller gets nothing it would have to release after a failure.
    if (palette) DeleteObject(palette);
    palette = 0;
    data.clear();
    format = 0;
    RaiseGIFError(gifmsg::ClipboardFailed);
  }
}
