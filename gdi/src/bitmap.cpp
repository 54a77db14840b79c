/*
 * Keeps a bitmap as rows of packed pixel values, 1 to 32 bits each, with each row padded to four
 * bytes and row 0 at the top. Formats of 8 bits or fewer carry a colour table and a palette handle
 * that is built lazily from it. ReadValue and WriteValue handle raw values. The RGB accessors map
 * table indices, or packed 15/16/24/32-bit values, to and from COLORREF, and a write to an indexed
 * format picks the nearest table entry. Allocate is the one place the buffer is sized and capped,
 * and a format change builds a converted bitmap and takes over its pixels and table. Resizing,
 * format, table, palette and Assign changes end in Changed().
 */
#include "gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi/canvas.h"
#include "gdi/exceptions.h"

// pf15bit is stored in 16 bits, and pfDevice and pfCustom in 32; the return after the switch
// covers values outside the enumeration.
int BitsPerPixelOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfDevice:
    case pfCustom: return 32;
  }
  return 32;
}

// Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words,
// 12 bytes. A width of zero or less gives 0.
std::int64_t RowStrideOf(int width, int bitsPerPixel) {
  if (width <= 0) return 0;
  return ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

namespace {

// Widens a channel by repeating its top bits in the low ones, so the full range maps to the full
// range: 5-bit 31 gives 248 | 7 = 255, and 6-bit 63 gives 252 | 3 = 255.
std::uint8_t Expand5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
std::uint8_t Expand6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Returns exactly size entries: the first min(n, size) come from the palette with red and blue
// swapped into RGBQUAD order, and the rest stay black.
std::vector<RGBQUAD> TableFromEntries(const PALETTEENTRY* e, int n, int size) {
  std::vector<RGBQUAD> table(static_cast<std::size_t>(size));
  for (int i = 0; i < std::min(n, size); ++i) table[static_cast<std::size_t>(i)] = RGBQUAD{e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
  return table;
}

// 1-bit gets black and white; the 4- and 8-bit tables come from the 16- and 256-entry colour
// lists. Formats above 8 bits have no table.
std::vector<RGBQUAD> DefaultTable(TPixelFormat format) {
  switch (format) {
    case pf1bit: {
      std::vector<RGBQUAD> t(2);
      t[1] = RGBQUAD{255, 255, 255, 0};
      return t;
    }
    case pf4bit: return TableFromEntries(VgaColors16(), 16, 16);
    case pf8bit: return TableFromEntries(HalftoneColors256(), 256, 256);
    default: return {};
  }
}

// Nearest colour-table entry by squared distance, first wins; cached per colour for speed.
class NearestIndex {
public:
  // Holds a reference, not a copy: the table must outlive this object and must not change while it
  // is used, or cached answers go stale.
  explicit NearestIndex(const std::vector<RGBQUAD>& table) : table_(table) {}
  // Ties go to the lowest index because only a strictly smaller distance replaces the best, and an
  // exact match stops the scan. With a black/white table, grey (128,128,128) is 3*128² = 49152
  // from black and 3*127² = 48387 from white, so it gives index 1. An empty table gives 0.
  int operator()(COLORREF c) {
    auto it = cache_.find(c);
    if (it != cache_.end()) return it->second;
    int best = 0;
    // -1 marks that no entry has been measured yet.
    long bestD = -1;
    for (std::size_t i = 0; i < table_.size(); ++i) {
      const long dr = table_[i].rgbRed - GetRValue(c), dg = table_[i].rgbGreen - GetGValue(c),
                 db = table_[i].rgbBlue - GetBValue(c);
      const long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = static_cast<int>(i);
        if (d == 0) break;
      }
    }
    cache_.emplace(c, best);
    return best;
  }

private:
  const std::vector<RGBQUAD>& table_;
  std::unordered_map<COLORREF, int> cache_;
};

// 1-bit values are read most significant bit first (x = 10 is byte 1, shift 7 - 2 = 5), and 4-bit
// values take the high nibble for even x. 16- and 24-bit values are little-endian, and 32-bit
// values go through memcpy, so rows need no alignment.
std::uint32_t ReadValue(const std::uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return static_cast<std::uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: return static_cast<std::uint32_t>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default: {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

// The 1- and 4-bit cases rewrite only their own bits of the shared byte and mask v to the field
// width.
void WriteValue(std::uint8_t* row, int x, int bpp, std::uint32_t v) {
  switch (bpp) {
    case 1: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>((v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
      else row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<std::uint8_t>(v); break;
    case 16:
      row[2 * x] = static_cast<std::uint8_t>(v);
      row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<std::uint8_t>(v);
      row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
      break;
    default: std::memcpy(row + 4 * x, &v, 4); break;
  }
}

// Packed pixel value (blue in the low byte for 24/32 bits) to RGB, for formats above 8 bits.
COLORREF PackedToRGB(std::uint32_t v, TPixelFormat f) {
  // 15-bit is 5-5-5 with red at bit 10, and 16-bit is 5-6-5 with red at bit 11. Otherwise byte 2
  // is red and byte 0 is blue, and the top byte of a 32-bit value is ignored.
  switch (f) {
    case pf15bit: return RGB(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    case pf16bit: return RGB(Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31));
    default: return RGB(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  }
}

// Low bits are dropped, so a round trip may shift a channel: red 200 becomes 25 in 15-bit and
// reads back as Expand5(25) = 200 | 6 = 206.
std::uint32_t RGBToPacked(COLORREF c, TPixelFormat f) {
  const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (f) {
    case pf15bit: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case pf16bit: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return (r << 16) | (g << 8) | b;
  }
}

}  // namespace

TBitmap::TBitmap() = default;

// The default table is set here; Allocate never touches format_ or the table.
TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  format_ = format;
  colorTable_ = DefaultTable(format);
  Allocate(width, height, format, false);
}

TBitmap::~TBitmap() {
  if (canvas_) canvas_->Detach();
}

// Negative sizes clamp to 0, and the size check throws before any member changes, so a refused
// allocation leaves the bitmap as it was. With keepPixels and an unchanged format, the leading
// min(old, new) bytes of each overlapping row are kept and the rest is zero. Any other call starts
// from an all-zero buffer.
void TBitmap::Allocate(int width, int height, TPixelFormat format, bool keepPixels) {
  width = std::max(0, width);
  height = std::max(0, height);
  const std::int64_t stride = RowStrideOf(width, BitsPerPixelOf(format));
  // The 64-bit product keeps large sizes exact: 65535 x 65535 at 32 bits is about 17 billion
  // bytes, well inside int64.
  const std::int64_t bytes = stride * height;
  if (bytes > MaxPixelBytes) throw EOutOfMemory("Bitmap too large: " + std::to_string(width) + " x " + std::to_string(height));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytes), 0);
  if (keepPixels && format == format_ && bytes > 0 && !pixels_.empty()) {
    const std::int64_t oldStride = Stride();
    const std::int64_t copy = std::min(oldStride, stride);
    for (int y = 0; y < std::min(height, height_); ++y)
      std::memcpy(pixels.data() + y * stride, pixels_.data() + y * oldStride, static_cast<std::size_t>(copy));
    // Example: 1-bit width 10 shrunk to 5 keeps a 4-byte stride and copies 4 bytes, so pixels 5 to
    // 31 of each kept row are cleared.
    if (width < width_ && BitsPerPixelOf(format) < 8) {
      // Clear the bits of dropped pixels in the last byte so they do not reappear on growth.
      for (int y = 0; y < std::min(height, height_); ++y)
        for (int x = width; x < static_cast<int>(copy * 8 / BitsPerPixelOf(format)); ++x)
          WriteValue(pixels.data() + y * stride, x, BitsPerPixelOf(format), 0);
    }
  }
  // Members change only after the new buffer is complete.
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

// An unchanged size returns without Changed(). Rows are kept from row 0, so the top-left corner
// survives.
void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Allocate(width, height, format_, true);
  Changed();
}

// Unlike the pixel accessors, this throws for a row out of range; with height 0 every row throws.
std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation(SScanLine);
  return pixels_.data() + static_cast<std::int64_t>(row) * Stride();
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation(SScanLine);
  return pixels_.data() + static_cast<std::int64_t>(row) * Stride();
}

// Out-of-range coordinates read as 0 and are ignored on write, so callers may pass unclipped
// points.
std::uint32_t TBitmap::GetPixelValue(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return ReadValue(ScanLine(y), x, BitsPerPixel());
}

void TBitmap::SetPixelValue(int x, int y, std::uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  WriteValue(ScanLine(y), x, BitsPerPixel(), value);
}

// An index beyond the table (one shorter than 1 << bpp) reads as black.
COLORREF TBitmap::GetPixelRGB(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint32_t v = ReadValue(ScanLine(y), x, BitsPerPixel());
  if (BitsPerPixel() <= 8) {
    if (v >= colorTable_.size()) return 0;
    const RGBQUAD& q = colorTable_[v];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  return PackedToRGB(v, format_);
}

// A fresh NearestIndex is made per call, so its cache never carries over: each indexed SetPixelRGB
// scans the table again.
int TBitmap::NearestTableIndex(COLORREF color) const {
  NearestIndex nearest(colorTable_);
  return nearest(color);
}

void TBitmap::SetPixelRGB(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint32_t v;
  if (BitsPerPixel() <= 8) {
    v = static_cast<std::uint32_t>(NearestTableIndex(color));
  } else {
    v = RGBToPacked(color, format_);
    // RGBToPacked leaves the top byte zero, so it is taken from the pixel being overwritten.
    if (BitsPerPixel() == 32) v |= ReadValue(ScanLine(y), x, 32) & 0xFF000000u;  // keep alpha
  }
  WriteValue(ScanLine(y), x, BitsPerPixel(), v);
}

// The new table comes from the palette when going from above 8 bits to 8 or fewer. It is the old
// table grown with black entries when both formats are indexed and the new one is no smaller, so
// every old index stays valid. Otherwise it is the default for the format, and formats above 8
// bits get none.
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  const int oldBpp = BitsPerPixel();
  const int newBpp = BitsPerPixelOf(format);
  std::vector<RGBQUAD> newTable;
  if (newBpp <= 8) {
    const int size = 1 << newBpp;
    if (palette_ && oldBpp > 8) {
      const auto entries = PaletteEntries(palette_.get());
      newTable = TableFromEntries(entries.data(), static_cast<int>(entries.size()), size);
    } else if (oldBpp <= 8 && oldBpp <= newBpp) {
      newTable = colorTable_;
      newTable.resize(static_cast<std::size_t>(size));
    } else {
      newTable = DefaultTable(format);
    }
  }
  TBitmap converted;
  converted.format_ = format;
  converted.colorTable_ = newTable;
  converted.Allocate(width_, height_, format, false);
  if (!Empty()) {
    // In the growing indexed case the old table is a prefix of the new one, so indices are copied
    // unchanged. Every other case goes through RGB and, for an indexed target, the nearest entry.
    const bool sameTable = newBpp <= 8 && oldBpp <= 8 && oldBpp <= newBpp;
    NearestIndex nearest(converted.colorTable_);
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* src = ScanLine(y);
      std::uint8_t* dst = converted.ScanLine(y);
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t v = ReadValue(src, x, oldBpp);
        std::uint32_t out;
        if (sameTable) {
          out = v;
        } else {
          COLORREF c;
          if (oldBpp <= 8) {
            c = v < colorTable_.size() ? RGB(colorTable_[v].rgbRed, colorTable_[v].rgbGreen, colorTable_[v].rgbBlue) : 0;
          } else {
            c = PackedToRGB(v, format_);
          }
          out = newBpp <= 8 ? static_cast<std::uint32_t>(nearest(c)) : RGBToPacked(c, format);
          // Both sides can be 32 bits while the formats differ (pf32bit to pfDevice); the alpha
          // byte is then carried over.
          if (newBpp == 32 && oldBpp == 32) out |= v & 0xFF000000u;
        }
        WriteValue(dst, x, newBpp, out);
      }
    }
  }
  // Only pixels and table are taken from the converted bitmap; it is then discarded.
  pixels_ = std::move(converted.pixels_);
  colorTable_ = std::move(converted.colorTable_);
  format_ = format;
  // For formats above 8 bits the palette handle is kept as it was.
  if (newBpp <= 8 && palette_) {
    // The palette follows the new colour table.
    palette_.reset();
  }
  Changed();
}

// Built on demand only for an indexed bitmap with a table; otherwise it returns whatever handle is
// held. The bitmap keeps ownership.
HPALETTE TBitmap::Palette() const {
  if (!palette_ && BitsPerPixel() <= 8 && !colorTable_.empty()) {
    std::vector<PALETTEENTRY> entries(colorTable_.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      entries[i] = PALETTEENTRY{colorTable_[i].rgbRed, colorTable_[i].rgbGreen, colorTable_[i].rgbBlue, 0};
    palette_.reset(CreatePalette(entries));
  }
  return palette_.get();
}

// The bitmap takes the handle. For an indexed bitmap the table is replaced by the palette's
// entries, cut or padded with black to 1 << bpp, and pixel indices stay the same, so their colours
// change. Handing back the handle already held does nothing, not even Changed().
void TBitmap::SetPalette(HPALETTE palette) {
  if (palette == palette_.get()) return;
  palette_.reset(palette);
  if (palette && BitsPerPixel() <= 8) {
    const auto entries = PaletteEntries(palette);
    colorTable_ = TableFromEntries(entries.data(), static_cast<int>(entries.size()), 1 << BitsPerPixel());
  }
  SetPaletteModified(true);
  Changed();
}

// Makes the palette first if it is missing, then gives up ownership to the caller; a later
// Palette() builds a new one.
HPALETTE TBitmap::ReleasePalette() {
  Palette();
  return palette_.release();
}

// Ignored above 8 bits. The table always ends up 1 << bpp long, with extra entries dropped and
// missing ones black.
void TBitmap::SetColorTable(const std::vector<RGBQUAD>& table) {
  if (BitsPerPixel() > 8) return;
  const std::size_t size = std::size_t(1) << BitsPerPixel();
  colorTable_.assign(size, RGBQUAD{});
  for (std::size_t i = 0; i < std::min(size, table.size()); ++i) colorTable_[i] = table[i];
  SyncPaletteFromTable();
  Changed();
}

void TBitmap::SyncPaletteFromTable() {
  palette_.reset();  // rebuilt from the table on the next Palette()
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  // Turning monochrome off always gives 24 bits.
  SetPixelFormat(value ? pf1bit : pf24bit);
}

// Mask pixels are 1 only where the colour matches the key exactly after system colours are
// resolved; with the default black/white table those pixels show white.
std::unique_ptr<TBitmap> TBitmap::CreateMask(TColor transparentColor) const {
  auto mask = std::make_unique<TBitmap>(width_, height_, pf1bit);
  const COLORREF key = ColorToRGB(transparentColor);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (GetPixelRGB(x, y) == key) mask->SetPixelValue(x, y, 1);
  return mask;
}

// A fixed colour wins; otherwise the bottom-left pixel is used (the last row, since row 0 is the
// top). An empty bitmap in auto mode gives clDefault.
TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == TTransparentMode::tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  return static_cast<TColor>(GetPixelRGB(0, height_ - 1));
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  // Setting clDefault returns to auto mode.
  transparentMode_ = color == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
}

// Made on first use and kept for the bitmap's life.
TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return *canvas_;
}

// The palette is duplicated so that each bitmap owns its own handle. A null source empties the
// pixels but keeps format, table and palette, and any other kind of source is passed to the base
// class.
void TBitmap::Assign(const TPersistent* source) {
  if (auto* other = dynamic_cast<const TBitmap*>(source)) {
    if (other == this) return;
    pixels_ = other->pixels_;
    width_ = other->width_;
    height_ = other->height_;
    format_ = other->format_;
    colorTable_ = other->colorTable_;
    palette_.reset(other->palette_ ? CopyPalette(other->palette_.get()) : 0);
    transparentColor_ = other->transparentColor_;
    transparentMode_ = other->transparentMode_;
    SetTransparent(other->Transparent());
    Changed();
    return;
  }
  if (source == nullptr) {
    pixels_.clear();
    width_ = height_ = 0;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  // The opaque path copies and stretches with the canvas's CopyMode. The transparent path ignores
  // it and writes pixel by pixel through SetPixelRGB, so an indexed destination gets nearest-entry
  // colours.
  if (!canvas.Target() || Empty()) return;
  if (!Transparent()) {
    StretchBlt(*canvas.Target(), rect, *this, Rect(0, 0, width_, height_), canvas.CopyMode);
    return;
  }
  // Transparent drawing leaves the pixels of the transparent colour undrawn.
  const COLORREF key = ColorToRGB(TransparentColor());
  TBitmap& dest = *canvas.Target();
  const int dw = rect.Width(), dh = rect.Height();
  if (dw == 0 || dh == 0) return;
  // Destination rows are clipped to the rectangle and to the destination. min/max let a rectangle
  // with swapped edges run, and dh is then negative.
  for (int y = std::max(0, std::min(rect.Top, rect.Bottom)); y < std::min(dest.Height(), std::max(rect.Top, rect.Bottom)); ++y) {
    // Nearest-neighbour mapping with a 64-bit product: a 10-pixel-high source drawn 20 high maps y
    // = 7 to sy = 7 * 10 / 20 = 3.
    const int sy = static_cast<int>((static_cast<std::int64_t>(y - rect.Top) * height_) / dh);
    if (sy < 0 || sy >= height_) continue;
    for (int x = std::max(0, std::min(rect.Left, rect.Right)); x < std::min(dest.Width(), std::max(rect.Left, rect.Right)); ++x) {
      const int sx = static_cast<int>((static_cast<std::int64_t>(x - rect.Left) * width_) / dw);
      if (sx < 0 || sx >= width_) continue;
      const COLORREF c = GetPixelRGB(sx, sy);
      if (c != key) dest.SetPixelRGB(x, y, c);
    }
  }
}
