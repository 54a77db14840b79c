#pragma once
// Row access to bitmaps for the colour work: a reader over an existing bitmap, and a writer that
// builds an 8- or 24-bit device-independent bitmap in its own memory and hands it to a bitmap as
// an in-memory BMP file.
#include <cstdint>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gdi/types.h"

class TDIB {
public:
  TDIB(TBitmap& bitmap, TPixelFormat format) : SourceBitmap(&bitmap), RowFormat(format) {}
  virtual ~TDIB() = default;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;

  // Address of the first byte of a row, row 0 at the top of the picture.
  virtual std::uint8_t* RowAddress(int row) = 0;

  TBitmap* SourceBitmap;  // not owned
  TPixelFormat RowFormat;
};

// Brings the bitmap to the wanted format (converting its pixels in place; the bitmap keeps that
// format) and reads its rows.
class TDIBReader : public TDIB {
public:
  TDIBReader(TBitmap& bitmap, TPixelFormat format);
  std::uint8_t* RowAddress(int row) override;
};

class TDIBWriter : public TDIB {
public:
  // The largest pixel block a writer takes; a larger DIB is refused as if memory had run out.
  static constexpr std::int64_t MaxPixelBlockSize = TBitmap::MaxPixelBytes;

  // "Unsupported PixelFormat" unless the format is 8 or 24 bits, then "Invalid image dimensions"
  // unless both sizes are positive. Takes no memory yet. The palette stays the caller's.
  TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette);
  // Delivers the DIB to the bitmap (when a row was asked for) and frees the blocks. A failure to
  // deliver is swallowed here; callers that need to know call StoreIntoBitmap first.
  ~TDIBWriter() override;

  std::uint8_t* RowAddress(int row) override;
  void EnsureDib();
  void AllocateDib();
  void ReleaseDib();
  // Loads the finished DIB into the bitmap, replacing its whole image; nothing without pixels.
  void StoreIntoBitmap();
  // Writes the BMP file that StoreIntoBitmap loads: file header, info block, pixel block.
  void WriteBitmapFile(TStream& target);

  static void PaletteToQuads(void* entries, int count);

  bool HasDib() const { return !PixelBlock.empty(); }
  std::int64_t RowStride() const;

  std::vector<std::uint8_t> InfoBlock;   // header and, for 8 bits, 256 colour-table entries
  std::vector<std::uint8_t> PixelBlock;  // bottom-up rows, zero-filled when allocated
  std::int32_t InfoBlockSize = 0;
  std::int64_t PixelBlockSize = 0;
  HPALETTE SourcePalette = 0;  // not owned
  std::int32_t DibHeight = 0;
  std::int32_t DibWidth = 0;
};
