// BMP file reading and writing for TBitmap.
#include <algorithm>
#include <cstring>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"

namespace {

// The largest width or height accepted, before the sign of the height is taken off.
constexpr std::int64_t kMaxBmpSide = 65535;

// p[3] is widened before its shift so that bit 31 never lands in a signed int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Every malformed or unsupported input ends here with the same exception.
[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidBitmap); }

// Counts trailing zero bits, so 0x7E0 gives 5; a zero mask gives 0.
int MaskShift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
// Counts only the lowest run of set bits after the shift, so 0x7E0 gives 6.
int MaskBits(std::uint32_t mask) {
  mask >>= MaskShift(mask);
  int n = 0;
  while (mask & 1) {
    mask >>= 1;
    ++n;
  }
  return n;
}
// A channel narrower than 8 bits repeats its bits to fill 8: the 5-bit value 10101 gives 10101101
// = 173. A wider channel keeps its top 8 bits, so 10-bit 1023 gives 255.
std::uint8_t Channel(std::uint32_t v, std::uint32_t mask) {
  if (!mask) return 0;
  const int bits = MaskBits(mask);
  std::uint32_t c = (v & mask) >> MaskShift(mask);
  if (bits >= 8) return static_cast<std::uint8_t>(c >> (bits - 8));
  // Scale up to 8 bits, repeating the high bits.
  std::uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | c;
    filled += bits;
  }
  return static_cast<std::uint8_t>(out >> (filled - 8));
}

// Decodes run-length data (4 or 8 bits) straight into the bitmap's rows, bottom-up unless the
// header said top-down; pixels the data never reach stay 0.
void DecodeRle(const std::uint8_t* data, std::size_t size, int bits, bool topDown, TBitmap& bitmap) {
  const int width = bitmap.Width(), height = bitmap.Height();
  int x = 0, y = 0;
  std::size_t i = 0;
  // x still advances for clipped pixels, so later runs land where the data put them; y counts rows
  // from the bottom unless the data is top-down.
  auto put = [&](int value) {
    if (x < width && y < height) bitmap.SetPixelValue(x, topDown ? y : height - 1 - y, static_cast<std::uint32_t>(value));
    ++x;
  };
  // Decoding stops when fewer than two bytes are left or every row is filled; bad data ends early
  // instead of throwing.
  while (i + 1 < size && y < height) {
    const int count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // A 4-bit run alternates high and low nibble: count 5 with 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(bits == 8 ? value : (k & 1 ? value & 15 : value >> 4));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= size) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // A 4-bit absolute run of 5 pixels takes 3 bytes, padded to 4 by the step below.
      const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
      if (i + bytes > size) break;
      for (int k = 0; k < value; ++k) {
        const std::uint8_t b = data[i + (bits == 8 ? k : k / 2)];
        put(bits == 8 ? b : (k & 1 ? b & 15 : b >> 4));
      }
      i += (bytes + 1) & ~std::size_t(1);  // absolute runs are word-aligned
    }
  }
}

}  // namespace

// Reads everything from the current position to the end; at least a file header and the smallest
// core header must be there. Decoding goes into a local bitmap, and this one changes only after
// all of it succeeds, so a throw leaves it intact. The transparency settings are not touched.
void TBitmap::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  const std::int64_t available = stream.Size() - start;
  if (available < 14 + 12) Invalid();
  std::vector<std::uint8_t> file(static_cast<std::size_t>(available));
  stream.ReadBuffer(file.data(), available);
  const std::uint8_t* p = file.data();
  if (p[0] != 'B' || p[1] != 'M') Invalid();
  const std::uint32_t offBits = U32(p + 10);
  const std::uint32_t headerSize = U32(p + 14);
  if (headerSize < 12 || 14 + std::uint64_t(headerSize) > file.size()) Invalid();
  const std::uint8_t* h = p + 14;
  std::int64_t width, height;
  int bitCount;
  std::uint32_t compression = BI_RGB, clrUsed = 0;
  int quadSize = 4;
  // The OS/2 core header has a 16-bit width, a signed 16-bit height and 3-byte table entries.
  if (headerSize == 12) {  // OS/2 core header
    width = U16(h + 4);
    height = static_cast<std::int16_t>(U16(h + 6));
    bitCount = U16(h + 10);
    quadSize = 3;
  } else {
    if (headerSize < 16) Invalid();
    width = static_cast<std::int32_t>(U32(h + 4));
    height = static_cast<std::int32_t>(U32(h + 8));
    bitCount = headerSize >= 16 ? U16(h + 14) : 0;
    if (headerSize >= 20) compression = U32(h + 16);
    if (headerSize >= 36) clrUsed = U32(h + 32);
  }
  // A negative height marks rows stored top-down.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide) Invalid();
  std::uint32_t masks[3] = {0, 0, 0};
  if (compression == BI_BITFIELDS) {
    // The masks sit inside a header of 52 bytes or more, and otherwise directly after it.
    const std::uint8_t* m = headerSize >= 52 ? h + 40 : h + headerSize;
    if (m + 12 > p + file.size()) Invalid();
    for (int i = 0; i < 3; ++i) masks[i] = U32(m + 4 * i);
  }
  TPixelFormat format;
  switch (bitCount) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    // 16-bit data counts as 5-6-5 only with bit fields whose green mask is 0x7E0; otherwise it is
    // 5-5-5.
    case 16: format = compression == BI_BITFIELDS && masks[1] == 0x7E0 ? pf16bit : pf15bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    default: Invalid();
  }
  const bool rle = (compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4);
  if (compression != BI_RGB && compression != BI_BITFIELDS && !rle) Invalid();
  if (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32) Invalid();
  if (bitCount == 16 && compression == BI_RGB) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;

  std::vector<RGBQUAD> table;
  if (bitCount <= 8) {
    const std::size_t maxEntries = std::size_t(1) << bitCount;
    // A zero colour count means a full table. A table cut short by the end of the file yields the
    // entries present, and the rest stay black.
    std::size_t entries = clrUsed ? std::min<std::size_t>(clrUsed, maxEntries) : maxEntries;
    std::size_t tableOff = 14 + headerSize + (compression == BI_BITFIELDS && headerSize < 52 ? 12 : 0);
    if (tableOff + entries * quadSize > file.size()) entries = tableOff < file.size() ? (file.size() - tableOff) / quadSize : 0;
    table.assign(maxEntries, RGBQUAD{});
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* q = p + tableOff + i * quadSize;
      table[i] = RGBQUAD{q[0], q[1], q[2], 0};
    }
  }
  if (offBits >= file.size()) Invalid();
  const std::uint8_t* bits = p + offBits;
  const std::size_t bitsSize = file.size() - offBits;
  const std::int64_t srcStride = RowStrideOf(static_cast<int>(width), bitCount);

  // Uncompressed rows must all be there, and are looked for before the bitmap is made: a few bytes
  // that declare a large bitmap are refused without asking for its memory.
  if (!rle && static_cast<std::uint64_t>(srcStride) * height > bitsSize) Invalid();

  TBitmap loaded;
  loaded.format_ = format;
  loaded.colorTable_ = table;
  loaded.Allocate(static_cast<int>(width), static_cast<int>(height), format, false);
  if (rle) {
    DecodeRle(bits, bitsSize, bitCount, topDown, loaded);
  } else {
    // Standard 5-6-5, 5-5-5 and 8-8-8 masks are copied as raw rows. Any other masks are decoded
    // per pixel through Channel and written as RGB into the chosen format.
    const bool customMasks = compression == BI_BITFIELDS &&
                             !(bitCount == 16 && (masks[1] == 0x7E0 || masks[1] == 0x3E0) && masks[2] == 0x1F) &&
                             !(bitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    for (int y = 0; y < height; ++y) {
      // Bottom-up files hold the bottom row first, so the source row is flipped to keep row 0 at
      // the top.
      const std::uint8_t* src = bits + (topDown ? y : height - 1 - y) * srcStride;
      std::uint8_t* dst = loaded.ScanLine(y);
      if (!customMasks) {
        std::memcpy(dst, src, static_cast<std::size_t>(srcStride));
      } else {
        for (int x = 0; x < width; ++x) {
          const std::uint32_t v = bitCount == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
          const COLORREF c = RGB(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
          loaded.SetPixelRGB(x, y, c);
        }
      }
    }
  }
  palette_.reset();
  pixels_ = std::move(loaded.pixels_);
  width_ = loaded.width_;
  height_ = loaded.height_;
  format_ = loaded.format_;
  colorTable_ = std::move(loaded.colorTable_);
  Changed();
}

// Writes the 14-byte file header and the 40-byte info header. A full table of 1 << bpp entries
// follows (padded or cut), or for pf16bit the 5-6-5 masks; an 8-bit file therefore starts its
// pixels at 14 + 40 + 1024 = 1078. pf15bit is written as plain 16-bit, which the reader takes as
// 5-5-5.
void TBitmap::SaveToStream(TStream& stream) {
  const int bpp = BitsPerPixel();
  const std::int64_t stride = Stride();
  const std::uint32_t tableBytes = bpp <= 8 ? (1u << bpp) * 4 : (format_ == pf16bit ? 12 : 0);
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  ih.biWidth = width_;
  ih.biHeight = height_;
  ih.biBitCount = static_cast<std::uint16_t>(bpp);
  ih.biCompression = format_ == pf16bit ? BI_BITFIELDS : BI_RGB;
  ih.biSizeImage = static_cast<std::uint32_t>(stride * height_);
  ih.biClrUsed = bpp <= 8 ? (1u << bpp) : 0;
  fh.bfOffBits = 14 + 40 + tableBytes;
  fh.bfSize = fh.bfOffBits + ih.biSizeImage;
  stream.WriteBuffer(&fh, sizeof fh);
  stream.WriteBuffer(&ih, sizeof ih);
  if (bpp <= 8) {
    std::vector<RGBQUAD> table = colorTable_;
    table.resize(std::size_t(1) << bpp);
    stream.WriteBuffer(table.data(), static_cast<std::int64_t>(table.size() * 4));
  } else if (format_ == pf16bit) {
    const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    stream.WriteBuffer(masks, 12);
  }
  // A positive height declares bottom-up rows, so the last row is written first.
  for (int y = height_ - 1; y >= 0; --y) stream.WriteBuffer(ScanLine(y), stride);
}
