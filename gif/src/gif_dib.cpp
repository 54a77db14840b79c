/*
 * TDIBReader converts an existing bitmap to the requested pixel format and hands out its scan
 * lines, while TDIBWriter builds an 8-bit or 24-bit image in memory and only then gives it to the
 * bitmap. The writer allocates its header, color table and pixel rows on the first RowAddress
 * call. StoreIntoBitmap, also run by the destructor, serializes them as a bitmap file into a
 * memory stream and loads the bitmap from it, so rows must be written before that call.
 */
#include "gif/gif_dib.h"

#include <algorithm>
#include <cstring>

#include "gdi/exceptions.h"
#include "gif/gif_support.h"

namespace {

// Stores v low byte first; v = 0x1234 with bytes = 4 gives 34 12 00 00.
void PutLE(std::uint8_t* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// --- TDIBReader --------------------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
  ChangePixelFormat(bitmap, format);
}

std::uint8_t* TDIBReader::RowAddress(int row) { return SourceBitmap->ScanLine(row); }

// --- TDIBWriter --------------------------------------------------------------------------------

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette)
    : TDIB(bitmap, format) {
  if (format != pf8bit && format != pf24bit) RaiseGIFError(gifmsg::UnsupportedPixelFormat);
  // Negative sizes are refused with zero ones: they would make a negative stride or row count.
  if (width <= 0 || height <= 0) RaiseGIFError(gifmsg::InvalidImageDimensions);
  DibWidth = width;
  DibHeight = height;
  SourcePalette = palette;
}

TDIBWriter::~TDIBWriter() {
  try {
    StoreIntoBitmap();
  } catch (...) {
    // Destruction never throws; a caller that must know whether the bitmap got its pixels calls
    // StoreIntoBitmap itself before letting the writer go.
  }
  ReleaseDib();
}

std::int64_t TDIBWriter::RowStride() const {
  const int bits = RowFormat == pf8bit ? 8 : 24;
  // Rows are padded to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  return ((static_cast<std::int64_t>(DibWidth) * bits + 31) / 32) * 4;
}

void TDIBWriter::EnsureDib() {
  if (PixelBlock.empty()) AllocateDib();
}

void TDIBWriter::AllocateDib() {
  ReleaseDib();
  try {
    const bool indexed = RowFormat == pf8bit;
    // 40 bytes of info header, plus 256 four-byte color entries for the indexed format.
    InfoBlockSize = indexed ? 40 + 256 * 4 : 40;
    PixelBlockSize = RowStride() * DibHeight;
    // A zero or oversized product is refused before any allocation is tried.
    if (PixelBlockSize <= 0 || PixelBlockSize > MaxPixelBlockSize) throw EOutOfMemory(gifmsg::DIBAllocFailed);

    InfoBlock.assign(static_cast<std::size_t>(InfoBlockSize), 0);
    int entries = 0;
    if (indexed && SourcePalette) entries = std::clamp(GetPaletteEntryCount(SourcePalette), 0, 256);
    BITMAPINFOHEADER header;
    header.biWidth = DibWidth;
    header.biHeight = DibHeight;
    header.biPlanes = 1;
    header.biBitCount = indexed ? 8 : 24;
    header.biCompression = BI_RGB;
    // All 256 table slots are declared used; the important count is the number filled from the
    // palette.
    header.biClrUsed = indexed ? 256 : 0;
    header.biClrImportant = indexed ? static_cast<std::uint32_t>(entries) : 0;
    std::memcpy(InfoBlock.data(), &header, sizeof header);
    if (indexed && entries > 0) {
      std::uint8_t* table = InfoBlock.data() + 40;
      // The count actually copied replaces the requested one.
      entries = GetPaletteEntries(SourcePalette, 0, entries, reinterpret_cast<PALETTEENTRY*>(table));
      PaletteToQuads(table, entries);
      // The rest of the table is already zero: black entries.
    }
    try {
      PixelBlock.assign(static_cast<std::size_t>(PixelBlockSize), 0);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(gifmsg::DIBAllocFailed);
    }
  } catch (...) {
    ReleaseDib();
    throw;
  }
}

void TDIBWriter::ReleaseDib() {
  // Swapping with an empty vector releases the storage, which clear alone would keep.
  std::vector<std::uint8_t>().swap(InfoBlock);
  std::vector<std::uint8_t>().swap(PixelBlock);
}

std::uint8_t* TDIBWriter::RowAddress(int row) {
  EnsureDib();
  if (PixelBlock.empty()) RaiseGIFError(gifmsg::NoDIB);
  if (row < 0 || row >= DibHeight) throw EInvalidGraphicOperation(SScanLine);
  // Rows are stored bottom-up: with height 3, row 0 starts at 2 * stride.
  return PixelBlock.data() + static_cast<std::int64_t>(DibHeight - 1 - row) * RowStride();
}

void TDIBWriter::WriteBitmapFile(TStream& target) {
  if (PixelBlock.empty()) RaiseGIFError(gifmsg::NoDIB);
  std::uint8_t fileHeader[14] = {'B', 'M'};
  // The file size goes at offset 2, and the offset of the pixel data (file header plus info block)
  // goes at offset 10.
  PutLE(fileHeader + 2, static_cast<std::uint32_t>(14 + InfoBlockSize + PixelBlockSize), 4);
  PutLE(fileHeader + 10, static_cast<std::uint32_t>(14 + InfoBlockSize), 4);
  target.WriteBuffer(fileHeader, sizeof fileHeader);
  target.WriteBuffer(InfoBlock.data(), InfoBlockSize);
  target.WriteBuffer(PixelBlock.data(), PixelBlockSize);
}

void TDIBWriter::StoreIntoBitmap() {
  if (PixelBlock.empty()) return;
  TMemoryStream stream;
  stream.SetSize(14 + InfoBlockSize + PixelBlockSize);
  stream.SetPosition(0);
  WriteBitmapFile(stream);
  stream.SetPosition(0);
  SourceBitmap->LoadFromStream(stream);
}

void TDIBWriter::PaletteToQuads(void* entries, int count) {
  auto* p = static_cast<std::uint8_t*>(entries);
  for (int i = 0; i < count; ++i, p += 4) {
    // Palette entries come as red, green, blue, flags; swapping bytes 0 and 2 and zeroing byte 3
    // gives the blue, green, red, reserved order of the table.
    std::swap(p[0], p[2]);
    p[3] = 0;
  }
}
