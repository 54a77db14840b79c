// A frame rendered into an 8-bit bitmap on its palette (or dithered onto the web-safe palette) with
// a 1-bit mask of its transparent pixels, and drawn onto a canvas: placed and scaled by its position
// on the logical screen, or tiled, opaque or through its mask.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/exceptions.h"
#include "gif/gif_dib.h"
#include "gif/gif_dither.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_lookups.h"
#include "gif/gif_support.h"
#include "gif_progress_ending.h"

namespace {

// Mask rows as the frame keeps them while rendering: padded to 16 bits, pixel x at bit 7 - (x mod 8)
// of byte x div 8, a set bit for a transparent pixel.
class MaskBuffer {
public:
  MaskBuffer(int width, int height)
      : width_(width), height_(height), rowBytes_((width + 15) / 16 * 2),
        bits_(static_cast<std::size_t>(rowBytes_) * static_cast<std::size_t>(height), 0) {}
  void Set(int x, int y) {
    bits_[static_cast<std::size_t>(y) * rowBytes_ + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    any_ = true;
  }
  bool Any() const { return any_; }
  // The 1-bit bitmap the drawing uses (its rows padded to 32 bits instead).
  std::unique_ptr<TBitmap> ToBitmap() const {
    auto mask = std::make_unique<TBitmap>(width_, height_, pf1bit);
    const std::size_t used = static_cast<std::size_t>((width_ + 7) / 8);
    for (int y = 0; y < height_; ++y)
      std::memcpy(mask->ScanLine(y), bits_.data() + static_cast<std::size_t>(y) * rowBytes_, used);
    return mask;
  }

private:
  int width_, height_, rowBytes_;
  std::vector<std::uint8_t> bits_;
  bool any_ = false;
};

bool IsWebSafe(HPALETTE palette) {
  const std::vector<PALETTEENTRY> entries = PaletteEntries(palette);
  if (entries.size() != 216) return false;
  for (int i = 0; i < 216; ++i) {
    const PALETTEENTRY& e = entries[static_cast<std::size_t>(i)];
    if (e.peRed != i / 36 * 51 || e.peGreen != i / 6 % 6 * 51 || e.peBlue != i % 6 * 51) return false;
  }
  return true;
}

void RenderingProgress(TGIFSubImage& frame, TProgressStage stage, int percent, bool redraw) {
  if (TGIFImage* image = frame.OwnerImage())
    image->ProgressReport(&frame, stage, percent, redraw, TRect{}, gifmsg::ProgressRendering);
}

// Tile origins of the tiled drawing, column by column. A step of at least one pixel keeps a frame
// on a zero-width or zero-height screen from tiling forever.
template <class F>
void ForEachTile(const TRect& r, int firstX, int firstY, int stepX, int stepY, F draw) {
  stepX = std::max(stepX, 1);
  stepY = std::max(stepY, 1);
  for (std::int64_t x = firstX; x < r.Right; x += stepX)
    for (std::int64_t y = firstY; y < r.Bottom; y += stepY) draw(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

void TGIFSubImage::AssignInto(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(RenderBitmap());
    return;
  }
  TGIFItem::AssignInto(dest);
}

TBitmap* TGIFSubImage::RenderBitmap() {
  if (renderedBitmap_) return renderedBitmap_.get();
  if (IsEmpty()) return nullptr;
  TGIFImage* image = OwnerImage();
  RenderingProgress(*this, TProgressStage::psStarting, 0, false);
  TProgressEnding ending([this, image](int percent) {
    const bool redraw = image && image->PaletteModified();
    try {
      RenderingProgress(*this, TProgressStage::psEnding, percent, redraw);
    } catch (const EAbort&) {
      // Cancelling once the rendering is over cancels nothing.
    }
    if (redraw) image->NotifyChanged(this);
  });
  bool succeeded = false;
  try {
    renderedBitmap_ = image && image->DitherApplies() ? RenderDithered() : RenderPlain();
    succeeded = true;
  } catch (const EAbort&) {
    // A progress handler cancelled the rendering: no rendering, and no error.
  }
  ending.Finish(succeeded ? 100 : 0);
  return renderedBitmap_.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlain() {
  auto bitmap = std::make_unique<TBitmap>();
  const int width = FrameWidth(), height = FrameHeight();
  const bool masking = maskPending_ && HasTransparency();
  maskPending_ = false;
  const std::uint8_t t = masking ? ControlExtension()->TransparentIndex() : 0;
  std::unique_ptr<MaskBuffer> mask = masking ? std::make_unique<MaskBuffer>(width, height) : nullptr;
  {
    TDIBWriter writer(*bitmap, pf8bit, width, height, GetFramePalette());
    for (int r = 0; r < height; ++r) {
      if (r % 32 == 0) RenderingProgress(*this, TProgressStage::psRunning, MulDiv(r, 100, height), false);
      const std::uint8_t* pixels = ScanlineAt(r);
      std::memcpy(writer.RowAddress(r), pixels, static_cast<std::size_t>(width));
      if (masking)
        for (int x = 0; x < width; ++x)
          if (pixels[x] == t) mask->Set(x, r);
    }
    writer.StoreIntoBitmap();
    writer.ReleaseDib();
  }
  if (masking && mask->Any()) transparencyMask_ = mask->ToBitmap();
  return bitmap;
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderDithered() {
  auto bitmap = std::make_unique<TBitmap>();
  const int width = FrameWidth(), height = FrameHeight();
  const bool masking = maskPending_ && HasTransparency();
  maskPending_ = false;
  const std::uint8_t t = masking ? ControlExtension()->TransparentIndex() : 0;
  std::unique_ptr<MaskBuffer> mask = masking ? std::make_unique<MaskBuffer>(width, height) : nullptr;

  // The colours of the active table for every possible pixel value; values beyond the table read
  // as entry 0, with one warning, as ColorAt answers them.
  TGIFColorMap& table = ActiveColorTable();
  TGIFColor colours[256] = {};
  const int count = table.ColorCount();
  for (int i = 0; i < 256; ++i) colours[i] = i < count ? table.Entries()[i] : (count > 0 ? table.Entries()[0] : TGIFColor{});
  bool warned = false;

  // The indices come from the web-safe formula, so the rendering must carry the web-safe palette
  // even when another palette was cached for the frame before dithering was asked for.
  HPALETTE palette = GetFramePalette();
  if (!IsWebSafe(palette)) {
    SetFramePalette(WebSafePalette());
    palette = GetFramePalette();
  }
  TNetscapeColorLookup lookup(palette);
  TFloydSteinbergDitherer ditherer(width, lookup);
  // Transparent pixels keep the lookup's index of the transparent colour; they show only where the
  // rendering is used without its mask.
  std::uint8_t fill = 0;
  if (masking) {
    std::uint8_t r, g, b;
    fill = lookup.MapColor(colours[t].Red, colours[t].Green, colours[t].Blue, r, g, b);
  }
  {
    TDIBWriter writer(*bitmap, pf8bit, width, height, palette);
    for (int r = 0; r < height; ++r) {
      if (r % 32 == 0) RenderingProgress(*this, TProgressStage::psRunning, MulDiv(r, 100, height), false);
      const std::uint8_t* pixels = ScanlineAt(r);
      std::uint8_t* out = writer.RowAddress(r);
      if (masking) std::memset(out, fill, static_cast<std::size_t>(width));
      while (ditherer.CurrentColumn >= 0 && ditherer.CurrentColumn < width) {
        const int x = ditherer.CurrentColumn;
        const std::uint8_t p = pixels[x];
        if (p >= count && !warned) {
          ReportWarning(1, gifmsg::InvalidColorIndex);
          warned = true;
        }
        if (masking && p == t) {
          mask->Set(x, r);
          ditherer.AdvanceColumn();  // no part in the diffusion
          continue;
        }
        std::uint8_t mr, mg, mb;
        out[x] = ditherer.DitherPixel(colours[p].Red, colours[p].Green, colours[p].Blue, mr, mg, mb);
      }
      ditherer.EndRow();
    }
    writer.StoreIntoBitmap();
    writer.ReleaseDib();
  }
  if (masking && mask->Any()) transparencyMask_ = mask->ToBitmap();
  return bitmap;
}

TRect TGIFSubImage::ScaleFrameRect(const TRect& d) const {
  const TGIFImage* image = OwnerImage();
  const int sw = image ? image->Width() : 0, sh = image ? image->Height() : 0;
  const int w = d.Width(), h = d.Height();
  return Rect(d.Left + MulDiv(FrameLeft(), w, sw), d.Top + MulDiv(FrameTop(), h, sh),
              d.Left + MulDiv(FrameLeft() + FrameWidth(), w, sw), d.Top + MulDiv(FrameTop() + FrameHeight(), h, sh));
}

void TGIFSubImage::DrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent) {
  if (tile)
    StretchDrawFrame(canvas, rect, true, transparent);
  else
    StretchDrawFrame(canvas, ScaleFrameRect(rect), false, transparent);
}

void TGIFSubImage::StretchDrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent) {
  const TGIFImage* image = OwnerImage();
  const int sw = image ? image->Width() : 0, sh = image ? image->Height() : 0;
  const int w = FrameWidth(), h = FrameHeight();
  if (transparent && HasTransparency() && HasTransparencyMask()) {
    TBitmap* rendering = RenderBitmap();
    TBitmap* target = canvas.Target();
    if (!rendering || !target || !transparencyMask_) return;
    const TBitmap& mask = *transparencyMask_;
    if (!tile) {
      MaskedStretchBlit(*target, rect.Left, rect.Top, rect.Width(), rect.Height(), *rendering, 0, 0, w, h, mask, 0, 0);
    } else {
      ForEachTile(rect, rect.Left + FrameLeft(), rect.Top + FrameTop(), sw, sh, [&](int x, int y) {
        MaskedStretchBlit(*target, x, y, w, h, *rendering, 0, 0, w, h, mask, 0, 0);
      });
    }
    canvas.Changed();
    return;
  }
  TBitmap* rendering = RenderBitmap();
  if (!rendering) return;
  if (!tile) {
    canvas.StretchDraw(rect, *rendering);
    return;
  }
  ForEachTile(rect, rect.Left + FrameLeft(), rect.Top + FrameTop(), sw, sh,
              [&](int x, int y) { canvas.StretchDraw(Rect(x, y, x + w, y + h), *rendering); });
}

void TGIFSubImage::MaskedStretchBlit(TBitmap& dest, int x, int y, int width, int height, const TBitmap& source,
                                     int sx, int sy, int sw, int sh, const TBitmap& mask, int mx, int my) {
  const TRect destRect = Rect(x, y, x + width, y + height);
  if (width == sw && height == sh) {
    MaskBlt(dest, destRect, source, TPoint{sx, sy}, mask, TPoint{mx, my});
    return;
  }
  // Stretched: the source with its masked pixels made black is ORed onto the destination after the
  // stretched mask has cleared the destination wherever the source will show.
  TBitmap work(source.Width(), source.Height(), pf24bit);
  StretchBlt(work, Rect(0, 0, source.Width(), source.Height()), source, Rect(0, 0, source.Width(), source.Height()), cmSrcCopy);
  for (int j = 0; j < source.Height(); ++j)
    for (int i = 0; i < source.Width(); ++i)
      if (mask.GetPixelValue(mx - sx + i, my - sy + j) != 0) work.SetPixelValue(i, j, 0);
  StretchBlt(dest, destRect, mask, Rect(mx, my, mx + sw, my + sh), cmSrcAnd);
  StretchBlt(dest, destRect, work, Rect(sx, sy, sx + sw, sy + sh), cmSrcPaint);
}
