/*
 * Copies and fills pixels between bitmaps and carries out the canvas drawing methods on a target
 * bitmap. StretchBlt first cuts the destination rectangle to the bitmap. Under a plain copy with
 * equal sizes, pixel formats and colour tables, it copies whole rows with memcpy. Otherwise it
 * samples the source pixel by pixel and mixes it with the destination through ApplyRop. MaskBlt
 * copies one to one wherever the mask reads zero, and canvas methods do nothing without a target.
 */
#include "gdi/canvas.h"

#include <algorithm>
#include <cstring>

#include "gdi/bitmap.h"

namespace {
// Colours are combined as 24-bit values; any mode not listed here, cmSrcCopy included, returns the
// source unchanged.
COLORREF ApplyRop(COLORREF dest, COLORREF src, TCopyMode rop) {
  switch (rop) {
    case cmSrcPaint: return (dest | src) & 0xFFFFFF;
    case cmSrcAnd: return dest & src & 0xFFFFFF;
    case cmSrcInvert: return (dest ^ src) & 0xFFFFFF;
    case cmBlackness: return 0;
    case cmWhiteness: return 0xFFFFFF;
    default: return src;
  }
}
}  // namespace

void StretchBlt(TBitmap& dest, const TRect& destRect, const TBitmap& source, const TRect& srcRect, TCopyMode rop) {
  const int dw = destRect.Right - destRect.Left, dh = destRect.Bottom - destRect.Top;
  const int sw = srcRect.Right - srcRect.Left, sh = srcRect.Bottom - srcRect.Top;
  // A zero source width is accepted only by the two modes that never read the source.
  if (dw == 0 || dh == 0 || (sw == 0 && rop != cmBlackness && rop != cmWhiteness)) return;
  // Taking min and max lets a mirrored rectangle (Right < Left) cover the same pixels as its
  // upright form; the range is then cut to the bitmap.
  const int x0 = std::max(0, std::min(destRect.Left, destRect.Right));
  const int x1 = std::min(dest.Width(), std::max(destRect.Left, destRect.Right));
  const int y0 = std::max(0, std::min(destRect.Top, destRect.Bottom));
  const int y1 = std::min(dest.Height(), std::max(destRect.Top, destRect.Bottom));
  if (x0 >= x1 || y0 >= y1) return;
  // Row copying needs equal positive sizes, so no mirroring or scaling, and whole-byte pixels; at
  // 8 bits or less the colour tables must also match entry by entry, which is checked next.
  const bool direct = rop == cmSrcCopy && dw == sw && dh == sh && dw > 0 && dh > 0 &&
                      dest.PixelFormat() == source.PixelFormat() && dest.BitsPerPixel() >= 8 &&
                      (dest.BitsPerPixel() > 8 || dest.ColorTable().size() == source.ColorTable().size());
  if (direct && (dest.BitsPerPixel() > 8 || std::equal(dest.ColorTable().begin(), dest.ColorTable().end(), source.ColorTable().begin(),
                                                        [](const RGBQUAD& a, const RGBQUAD& b) { return std::memcmp(&a, &b, 4) == 0; }))) {
    const int bytes = dest.BitsPerPixel() / 8;
    for (int y = y0; y < y1; ++y) {
      const int sy = srcRect.Top + (y - destRect.Top);
      int sx0 = srcRect.Left + (x0 - destRect.Left);
      int dx0 = x0, n = x1 - x0;
      if (sy < 0 || sy >= source.Height()) continue;
      // A source start left of 0 moves the destination start right by the same amount and shortens
      // the run: sx0 = -3 with n = 10 copies 7 pixels from dx0 + 3.
      if (sx0 < 0) { dx0 -= sx0; n += sx0; sx0 = 0; }
      n = std::min(n, source.Width() - sx0);
      if (n <= 0) continue;
      std::memcpy(dest.ScanLine(y) + dx0 * bytes, source.ScanLine(sy) + sx0 * bytes, static_cast<std::size_t>(n) * bytes);
    }
    return;
  }
  for (int y = y0; y < y1; ++y) {
    // Sample at pixel centres so that mirrored and scaled copies pick the same pixels either way.
    const int sy = srcRect.Top + static_cast<int>(((static_cast<std::int64_t>(y - destRect.Top) * 2 + 1) * sh) / (2 * static_cast<std::int64_t>(dh))) - (sh < 0 ? 1 : 0);
    if ((sy < 0 || sy >= source.Height()) && rop != cmBlackness && rop != cmWhiteness) continue;
    for (int x = x0; x < x1; ++x) {
      const int sx = srcRect.Left + static_cast<int>(((static_cast<std::int64_t>(x - destRect.Left) * 2 + 1) * sw) / (2 * static_cast<std::int64_t>(dw))) - (sw < 0 ? 1 : 0);
      if ((sx < 0 || sx >= source.Width()) && rop != cmBlackness && rop != cmWhiteness) continue;
      const COLORREF s = (rop == cmBlackness || rop == cmWhiteness) ? 0 : source.GetPixelRGB(sx, sy);
      const COLORREF d = rop == cmSrcCopy ? 0 : dest.GetPixelRGB(x, y);
      dest.SetPixelRGB(x, y, ApplyRop(d, s, rop));
    }
  }
}

// Source and mask offsets are both measured from destRect's top-left, not from the clipped corner,
// so clipping never changes which pixels pair up; where the mask does not reach, source pixels are
// copied.
void MaskBlt(TBitmap& dest, const TRect& destRect, const TBitmap& source, TPoint src, const TBitmap& mask,
             TPoint maskOrigin) {
  TRect r;
  if (!IntersectRect(r, destRect, Rect(0, 0, dest.Width(), dest.Height()))) return;
  for (int y = r.Top; y < r.Bottom; ++y) {
    const int sy = src.Y + (y - destRect.Top), my = maskOrigin.Y + (y - destRect.Top);
    if (sy < 0 || sy >= source.Height()) continue;
    for (int x = r.Left; x < r.Right; ++x) {
      const int sx = src.X + (x - destRect.Left), mx = maskOrigin.X + (x - destRect.Left);
      if (sx < 0 || sx >= source.Width()) continue;
      if (mask.GetPixelValue(mx, my) != 0) continue;  // GetPixelValue gives 0 outside the mask
      dest.SetPixelRGB(x, y, source.GetPixelRGB(sx, sy));
    }
  }
}

TColor TCanvas::Pixel(int x, int y) const {
  if (!target_ || x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) return -1;
  return static_cast<TColor>(target_->GetPixelRGB(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (target_) target_->SetPixelRGB(x, y, ColorToRGB(color));
}

void TCanvas::FillRect(const TRect& rect) {
  if (!target_) return;
  TRect r;
  if (!IntersectRect(r, rect, Rect(0, 0, target_->Width(), target_->Height()))) return;
  const COLORREF c = ColorToRGB(Brush.Color);
  const int bpp = target_->BitsPerPixel();
  // For 24- and 32-bit bitmaps the bytes go straight into each row in blue, green, red order; in
  // 32-bit rows the fourth byte of each pixel is left as it was.
  if (bpp == 24 || bpp == 32) {
    const int bytes = bpp / 8;
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::uint8_t* row = target_->ScanLine(y);
      for (int x = r.Left; x < r.Right; ++x) {
        row[x * bytes] = GetBValue(c);
        row[x * bytes + 1] = GetGValue(c);
        row[x * bytes + 2] = GetRValue(c);
      }
    }
    return;
  }
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) target_->SetPixelRGB(x, y, c);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) { graphic.Draw(*this, rect); }

void TCanvas::CopyRect(const TRect& destRect, TCanvas& source, const TRect& srcRect) {
  if (!target_ || !source.target_) return;
  StretchBlt(*target_, destRect, *source.target_, srcRect, CopyMode);
}
