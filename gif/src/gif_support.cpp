/*
 * Holds the GIF codec's stream helpers: exact reads that raise a GIF error on a short read,
 * single-byte writes and reads, text stored as GIF sub-blocks, bit-count and padded-row
 * arithmetic, the 216-colour palette and a check on GDI handles. Sub-block text goes out as
 * length-prefixed chunks of at most 255 bytes ended by a zero byte, and ReadSubBlockText reads
 * until that zero byte or the end of the stream.
 */
#include "gif/gif_support.h"

#include <algorithm>
#include <cstring>

void RaiseGIFError(const std::string& message) { throw GIFException(message); }

void ReadExactly(TStream& stream, void* buffer, std::int64_t count) {
  // A count of zero or less reads nothing and raises nothing.
  if (count <= 0) return;
  if (stream.Read(buffer, count) != count) RaiseGIFError(gifmsg::PrematureEnd);
}

void PutByte(TStream& stream, std::uint8_t value) { stream.WriteBuffer(&value, 1); }

std::uint8_t TakeByte(TStream& stream) {
  std::uint8_t value = 0;
  ReadExactly(stream, &value, 1);
  return value;
}

void WriteSubBlockText(TStream& stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::size_t done = 0;
    while (done < line.size()) {
      // A 600-byte line goes out as blocks of 255, 255 and 90. Lines carry no separator, so each
      // block read back becomes its own entry.
      const std::size_t k = std::min<std::size_t>(line.size() - done, 255);
      PutByte(stream, static_cast<std::uint8_t>(k));
      stream.WriteBuffer(line.data() + done, static_cast<std::int64_t>(k));
      done += k;
    }
  }
  PutByte(stream, 0);
}

void ReadSubBlockText(TStream& stream, std::vector<std::string>& lines) {
  lines.clear();
  for (;;) {
    std::uint8_t length = 0;
    // A failed length read ends the list quietly, unlike a short block body.
    if (stream.Read(&length, 1) != 1 || length == 0) return;
    char block[255];
    ReadExactly(stream, block, length);
    const void* nul = std::memchr(block, 0, length);
    // Text stops at the first NUL inside a block.
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - block) : length;
    lines.emplace_back(block, n);
  }
}

// Count 5 gives 3 bits (8 >= 5), and any positive count gives at least 1.
int BitsForColors(int count) {
  if (count <= 0) return 0;
  int bits = 1;
  while ((1 << bits) < count && bits < 31) ++bits;
  return bits;
}

std::int64_t AlignedRowBytes(std::int64_t pixels, int bitsPerPixel, int alignment) {
  // Alignment is in bits: 10 pixels at 24 bits with alignment 32 gives 271 - 15 = 256 bits, so 32
  // bytes.
  const std::int64_t bits = pixels * bitsPerPixel + alignment - 1;
  return (bits - bits % alignment) / 8;
}

HPALETTE WebSafePalette() {
  std::vector<PALETTEENTRY> entries(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries[static_cast<std::size_t>(r * 36 + g * 6 + b)] =
            PALETTEENTRY{static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51), static_cast<std::uint8_t>(b * 51), 0};
  return CreatePalette(entries);
}

std::uintptr_t RequireGDIHandle(std::uintptr_t value) {
  // A zero handle raises EOutOfResources.
  if (value == 0) throw EOutOfResources(SOutOfResources);
  return value;
}

TPixelFormat PixelFormatOf(const TBitmap& bitmap) { return bitmap.PixelFormat(); }

void ChangePixelFormat(TBitmap& bitmap, TPixelFormat format) { bitmap.SetPixelFormat(format); }
