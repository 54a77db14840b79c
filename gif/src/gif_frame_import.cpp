// A frame filled from another frame or from a graphic. Palette bitmaps (1, 4 and 8 bits) are taken
// with their own colour table; true-colour bitmaps and other graphics go through the colour
// reduction, which this file does not do yet.
#include <cstring>

#include "gdi/bitmap.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

void TGIFSubImage::AssignFrom(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    ClearFrame();
    return;
  }
  if (const auto* frame = dynamic_cast<const TGIFSubImage*>(source)) {
    CopyFromFrame(*frame);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    ImportBitmap(*bitmap);
    return;
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(const_cast<TPersistent*>(source))) {
    ImportGraphic(*graphic);
    return;
  }
  TGIFItem::AssignFrom(source);
}

void TGIFSubImage::ImportBitmap(const TBitmap& source) {
  ClearFrame();
  if (source.Empty()) return;
  SetFrameWidth(source.Width());
  SetFrameHeight(source.Height());
  const TPixelFormat format = source.PixelFormat();
  if (format != pf1bit && format != pf4bit && format != pf8bit)
    RaiseGIFError("Colour reduction of true-colour bitmaps is not available in this build");
  TBitmap* copy = NewRenderedBitmap();
  copy->Assign(&source);
  AllocatePixels();
  TGIFImage* image = OwnerImage();
  if (image) image->ProgressReport(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::ProgressConverting);
  try {
    if (format == pf1bit)
      ImportIndexed1();
    else if (format == pf4bit)
      ImportIndexed4();
    else
      ImportIndexed8();
  } catch (...) {
    if (image)
      image->ProgressReport(this, TProgressStage::psEnding, 0, image->PaletteModified(), TRect{},
                            gifmsg::ProgressConverting);
    throw;
  }
  if (image)
    image->ProgressReport(this, TProgressStage::psEnding, 100, image->PaletteModified(), TRect{},
                          gifmsg::ProgressConverting);
}

void TGIFSubImage::ImportGraphic(TGraphic&) {
  RaiseGIFError("Import of this graphic is not available in this build");
}

namespace {
// Rows of the rendered bitmap as pixel bytes, with the running progress every 32 rows.
template <class RowToPixels>
void ImportRows(TGIFSubImage& frame, TBitmap& bitmap, RowToPixels convert) {
  TGIFImage* image = frame.OwnerImage();
  const int height = frame.FrameHeight();
  for (int r = 0; r < height; ++r) {
    if (r % 32 == 0 && image)
      image->ProgressReport(&frame, TProgressStage::psRunning, MulDiv(r, 100, height), false, TRect{},
                            gifmsg::ProgressConverting);
    convert(bitmap.ScanLine(r), frame.PixelData() + std::int64_t(r) * frame.FrameWidth());
  }
}
}  // namespace

void TGIFSubImage::ImportIndexed8() {
  TBitmap& bitmap = *RenderedBitmap();
  LocalColorTable().LoadFromDIBSection(bitmap.Canvas());
  const int width = FrameWidth();
  ImportRows(*this, bitmap, [width](const std::uint8_t* row, std::uint8_t* out) { std::memcpy(out, row, width); });
}

void TGIFSubImage::ImportIndexed4() {
  TBitmap& bitmap = *RenderedBitmap();
  LocalColorTable().LoadFromPalette(bitmap.Palette());
  const int width = FrameWidth();
  ImportRows(*this, bitmap, [width](const std::uint8_t* row, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
  });
}

void TGIFSubImage::ImportIndexed1() {
  TBitmap& bitmap = *RenderedBitmap();
  LocalColorTable().LoadFromPalette(bitmap.Palette());
  const int width = FrameWidth();
  ImportRows(*this, bitmap, [width](const std::uint8_t* row, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
  });
}
