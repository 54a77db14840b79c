#pragma once
// A device-independent bitmap in software: 1, 4, 8, 15, 16, 24 or 32 bits per pixel, rows padded to
// whole 32-bit words, addressed top-down through ScanLine. Bitmaps of 8 bits or fewer carry a colour
// table; the bitmap's palette and its colour table are kept in step.
#include <cstdint>
#include <memory>
#include <vector>
#include "gdi/graphic.h"

enum TPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum class TTransparentMode { tmAuto, tmFixed };
enum class TBitmapHandleType { bmDIB, bmDDB };

// Bits per pixel of a format; the device format is 32-bit on our true-colour desktops.
int BitsPerPixelOf(TPixelFormat format);
// Bytes of one row: padded to a multiple of 4.
std::int64_t RowStrideOf(int width, int bitsPerPixel);

class TBitmap : public TGraphic {
public:
  // Bitmaps larger than this many bytes of pixels are refused with EOutOfMemory.
  static constexpr std::int64_t MaxPixelBytes = std::int64_t(1) << 31;

  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::string ClassName() const override { return "TBitmap"; }
  bool Empty() const override { return width_ <= 0 || height_ <= 0; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int value) override { SetSize(value, height_); }
  void SetHeight(int value) override { SetSize(width_, value); }
  // New size; the pixels of the overlap stay, new pixels are zero. Negative sizes count as 0.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  // Changes the format and converts the pixels in place. Going to 8 bits or fewer maps every pixel
  // to the nearest colour of the bitmap's palette; without one, of black and white (1 bit), the 16
  // VGA colours (4 bits) or the halftone palette (8 bits).
  void SetPixelFormat(TPixelFormat format);
  int BitsPerPixel() const { return BitsPerPixelOf(format_); }
  std::int64_t Stride() const { return RowStrideOf(width_, BitsPerPixel()); }
  TBitmapHandleType HandleType() const { return TBitmapHandleType::bmDIB; }
  void SetHandleType(TBitmapHandleType) {}

  // Address of row `row` (0 at the top); raises EInvalidGraphicOperation "Scan line index out of
  // range" for a row outside the bitmap.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;

  // The palette handle, owned by the bitmap. For a bitmap of 8 bits or fewer without an explicit
  // palette, one is made from its colour table on first use. 0 for a bitmap without colour table.
  HPALETTE Palette() const override;
  // Takes ownership of the handle (deleting the old one) and, for 8 bits or fewer, copies its
  // entries into the colour table.
  void SetPalette(HPALETTE palette) override;
  // Gives the palette handle to the caller; the bitmap keeps its colour table.
  HPALETTE ReleasePalette();

  // The colour table of a bitmap of 8 bits or fewer (2^bits entries); empty otherwise.
  const std::vector<RGBQUAD>& ColorTable() const { return colorTable_; }
  // Sets entries from 0 on (at most 2^bits); the palette handle follows.
  void SetColorTable(const std::vector<RGBQUAD>& table);

  bool Monochrome() const { return format_ == pf1bit; }
  void SetMonochrome(bool value);

  // A new 1-bit bitmap of this size whose bits are set where the pixel has the given colour (the
  // mask of a transparent colour); the caller owns it.
  std::unique_ptr<TBitmap> CreateMask(TColor transparentColor) const;

  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

  // The colour of one pixel as RGB (colour-table lookups included); out-of-range reads give black.
  COLORREF GetPixelRGB(int x, int y) const;
  // Stores a colour; for 8 bits or fewer the nearest colour-table entry.
  void SetPixelRGB(int x, int y, COLORREF color);
  // The raw pixel value (index, or packed colour).
  std::uint32_t GetPixelValue(int x, int y) const;
  void SetPixelValue(int x, int y, std::uint32_t value);

  TCanvas& Canvas();

  void Assign(const TPersistent* source) override;
  // Reads a BMP file: Windows headers of 1, 4, 8, 16, 24 and 32 bits (uncompressed, run-length or
  // bit fields), OS/2 headers, top-down or bottom-up. Raises EInvalidGraphic "Bitmap image is not
  // valid" for anything else.
  void LoadFromStream(TStream& stream) override;
  // Writes a BMP file of the bitmap's own format (the device format as 32 bits).
  void SaveToStream(TStream& stream) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;

  void Dormant() {}
  void FreeImage() {}

private:
  void Allocate(int width, int height, TPixelFormat format, bool keepPixels);
  void SyncPaletteFromTable();
  int NearestTableIndex(COLORREF color) const;

  int width_ = 0, height_ = 0;
  TPixelFormat format_ = pfDevice;
  std::vector<std::uint8_t> pixels_;
  std::vector<RGBQUAD> colorTable_;
  mutable TPaletteHandle palette_;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
  std::unique_ptr<TCanvas> canvas_;
};
