// A frame filled from a graphic: palette bitmaps (1, 4 and 8 bits) are taken with their own colour
// table, every other bitmap is first reduced with the owner image's reduction settings, and other
// graphics are drawn into a bitmap first. The copy from another frame is in gif_frame_copy.cpp.
#include <algorithm>
#include <cstring>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gif/gif_dib.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"
#include "gif_progress_ending.h"

namespace {

// The eight colours most recently added or hit, searched backwards from the last hit: runs of one
// colour and two alternating colours never reach the table search.
struct RecentColorCache {
  std::uint32_t keys[8] = {};
  int indices[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int current = 0;

  int Find(std::uint32_t key) {
    int j = current;
    do {
      if (indices[j] == -1) return -1;
      if (keys[j] == key) {
        current = j;
        return indices[j];
      }
      j = j == 0 ? 7 : j - 1;
    } while (j != current);
    return -1;
  }
  void Add(std::uint32_t key, int index) {
    current = (current + 1) % 8;
    keys[current] = key;
    indices[current] = index;
  }
};

bool IsIconGraphic(const TGraphic& g) { return g.ClassName() == "TIcon"; }
bool IsMetafileGraphic(const TGraphic& g) { return g.ClassName() == "TMetafile"; }

// Rows 0 to FrameHeight - 1 of the rendered bitmap as pixel bytes, with the running progress
// before every 32nd row.
template <class RowToPixels>
void ImportRows(TGIFSubImage& frame, TDIBReader& reader, RowToPixels convert) {
  TGIFImage* image = frame.OwnerImage();
  const int height = frame.FrameHeight();
  for (int r = 0; r < height; ++r) {
    if (r % 32 == 0 && image)
      image->ProgressReport(&frame, TProgressStage::psRunning, MulDiv(r, 100, height), false, TRect{},
                            gifmsg::ProgressConverting);
    convert(reader.RowAddress(r), frame.PixelData() + static_cast<std::int64_t>(r) * frame.FrameWidth());
  }
}

}  // namespace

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
  if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    ImportGraphic(const_cast<TGraphic&>(*graphic));
    return;
  }
  TGIFItem::AssignFrom(source);
}

void TGIFSubImage::ImportBitmap(const TBitmap& source) {
  ClearFrame();
  if (source.Empty()) return;
  // A palette cached from the old content would outlive the table it was made from, and dropping
  // it later would take the new rendering with it.
  SetFramePalette(0);
  // Bounds beyond 16 bits are refused here with "Invalid image dimensions", before any reduction.
  SetFrameWidth(source.Width());
  SetFrameHeight(source.Height());

  const TPixelFormat format = PixelFormatOf(source);
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    NewRenderedBitmap()->Assign(&source);
  } else {
    const TGIFImage* owner = OwnerImage();
    std::unique_ptr<TBitmap> reduced =
        owner ? ReduceBitmapColors(source, owner->ReductionMode, owner->DitherKind, owner->QuantizeBits, 0)
              : ReduceBitmapColors(source, ReduceWebSafe, DitherNearest, DefaultQuantizeBits, 0);
    // An unknown mode or dither kind gives nothing to take the pixels from.
    if (reduced->Empty()) RaiseGIFError(gifmsg::InvalidReductionMethod);
    renderedBitmap_ = std::move(reduced);
  }

  AllocatePixels();
  TGIFImage* image = OwnerImage();
  const auto report = [&](TProgressStage stage, int percent, bool redraw) {
    if (image) image->ProgressReport(this, stage, percent, redraw, TRect{}, gifmsg::ProgressConverting);
  };
  report(TProgressStage::psStarting, 0, false);
  TProgressEnding ending(
      [&](int percent) { report(TProgressStage::psEnding, percent, image && image->PaletteModified()); });
  TPixelFormat importFormat = PixelFormatOf(*RenderedBitmap());
  if (importFormat != pf1bit && importFormat != pf4bit && importFormat != pf8bit) importFormat = pf24bit;
  {
    TDIBReader reader(*RenderedBitmap(), importFormat);
    switch (importFormat) {
      case pf1bit: ImportIndexed1(); break;
      case pf4bit: ImportIndexed4(); break;
      case pf8bit: ImportIndexed8(); break;
      default: ImportTrueColor(); break;
    }
  }
  if (source.Transparent()) {
    const std::unique_ptr<TBitmap> mask = source.CreateMask(source.TransparentColor());
    ApplyMaskHandle(mask.get());
  }
  ending.Finish();
}

void TGIFSubImage::ImportIndexed8() {
  TBitmap& bitmap = *RenderedBitmap();
  // Our bitmaps are always device-independent: the table comes from the DIB's own colour table.
  LocalColorTable().LoadFromDIBSection(bitmap.Canvas());
  TDIBReader reader(bitmap, pf8bit);
  const int width = FrameWidth();
  ImportRows(*this, reader, [width](const std::uint8_t* row, std::uint8_t* out) {
    std::memcpy(out, row, static_cast<std::size_t>(width));
  });
}

void TGIFSubImage::ImportIndexed4() {
  TBitmap& bitmap = *RenderedBitmap();
  LocalColorTable().LoadFromPalette(bitmap.Palette());
  TDIBReader reader(bitmap, pf4bit);
  const int width = FrameWidth();
  ImportRows(*this, reader, [width](const std::uint8_t* row, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0F);
  });
}

void TGIFSubImage::ImportIndexed1() {
  TBitmap& bitmap = *RenderedBitmap();
  LocalColorTable().LoadFromPalette(bitmap.Palette());
  TDIBReader reader(bitmap, pf1bit);
  const int width = FrameWidth();
  ImportRows(*this, reader, [width](const std::uint8_t* row, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
  });
}

void TGIFSubImage::ImportTrueColor() {
  TGIFLocalColorMap& table = LocalColorTable();
  TDIBReader reader(*RenderedBitmap(), pf24bit);
  RecentColorCache cache;
  const int width = FrameWidth();
  ImportRows(*this, reader, [&](const std::uint8_t* row, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, row += 3) {
      const std::uint32_t key = row[0] | (row[1] << 8) | (std::uint32_t(row[2]) << 16);
      int index = cache.Find(key);
      if (index < 0) {
        // The key goes in as a colour value, so its blue byte lands where red belongs; the table is
        // put right once all rows are in.
        index = table.FindOrAppendColor(static_cast<TColor>(key));
        cache.Add(key, index);
      }
      out[x] = static_cast<std::uint8_t>(index);
    }
  });
  TGIFColor* entries = table.Entries();
  for (int i = 0; i < table.ColorCount(); ++i) std::swap(entries[i].Red, entries[i].Blue);
  table.TableChanged();
}

void TGIFSubImage::ApplyMaskBitmap(TBitmap& mask) {
  TGIFLocalColorMap& table = LocalColorTable();
  table.SortByUsage();
  if (table.ColorCount() == 0 || table.ColorCount() == TGIFColorMap::MaxColors) return;
  const int t = table.AppendColor(clBlack);
  bool any = false;
  {
    TDIBReader reader(mask, pf8bit);
    // Only where mask and frame overlap: a mask of another size must not be read past its rows.
    const int rows = std::min(FrameHeight(), mask.Height());
    const int columns = std::min(FrameWidth(), mask.Width());
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* m = reader.RowAddress(y);
      std::uint8_t* p = ScanlineAt(y);
      for (int x = 0; x < columns; ++x)
        if (m[x] != 0) {
          p[x] = static_cast<std::uint8_t>(t);
          any = true;
        }
    }
  }
  if (!any) {
    table.RemoveColor(t);
    return;
  }
  auto extension = std::make_unique<TGIFGraphicControlExtension>(this);
  extension->SetTransparencyOn(true);
  extension->SetTransparentIndex(static_cast<std::uint8_t>(t));
  FrameExtensions().AppendItem(extension.get());
  extension.release();  // the extension list owns it now
}

void TGIFSubImage::ApplyMaskHandle(const TBitmap* mask) {
  if (!mask) return;
  // A working copy, so that the owner's mask keeps its format.
  TBitmap copy;
  copy.Assign(mask);
  ApplyMaskBitmap(copy);
}

void TGIFSubImage::ApplyIconMask(TGraphic& icon) { ApplyMaskHandle(icon.MonochromeMask()); }

void TGIFSubImage::ApplyMetafileMask(TGraphic& metafile) {
  TBitmap onWhite, onBlack;
  DrawMetafileOnColor(onWhite, clWhite, metafile);
  DrawMetafileOnColor(onBlack, clBlack, metafile);
  // Where the metafile painted, both agree and the XOR is black; its background stays white.
  TCanvas& canvas = onWhite.Canvas();
  canvas.CopyMode = cmSrcInvert;
  const TRect all = Rect(0, 0, onWhite.Width(), onWhite.Height());
  canvas.CopyRect(all, onBlack.Canvas(), all);
  canvas.CopyMode = cmSrcCopy;
  ApplyMaskBitmap(onWhite);
}

void TGIFSubImage::DrawGraphicToBitmap(TBitmap& bitmap, TGraphic& graphic) {
  bitmap.SetHeight(graphic.Height());
  bitmap.SetWidth(graphic.Width());
  ChangePixelFormat(bitmap, pf24bit);
  bitmap.Canvas().Draw(0, 0, graphic);
}

void TGIFSubImage::DrawMetafileOnColor(TBitmap& bitmap, TColor color, TGraphic& metafile) {
  bitmap.SetWidth(metafile.Width());
  bitmap.SetHeight(metafile.Height());
  ChangePixelFormat(bitmap, pf24bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = color;
  canvas.FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
  canvas.Draw(0, 0, metafile);
}

void TGIFSubImage::ImportGraphic(TGraphic& source) {
  ClearFrame();
  if (source.Empty()) return;
  const bool icon = IsIconGraphic(source), metafile = IsMetafileGraphic(source);
  {
    TBitmap bitmap;
    // Each graphic kind has its preferred way into a bitmap; the other way is the fallback, and
    // only the first failure is dropped.
    if (icon || metafile) {
      try {
        DrawGraphicToBitmap(bitmap, source);
      } catch (const std::exception&) {
        bitmap.Assign(&source);
      }
    } else {
      try {
        bitmap.Assign(&source);
      } catch (const std::exception&) {
        DrawGraphicToBitmap(bitmap, source);
      }
    }
    AssignFrom(&bitmap);
  }
  if (icon) ApplyIconMask(source);
  if (metafile) ApplyMetafileMask(source);
}
