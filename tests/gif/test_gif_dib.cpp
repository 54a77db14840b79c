/*
 * Tests the DIB writer and reader that move pixels between GIF frames and bitmaps. The writer
 * checks its format before its size, then builds the header, the colour table and the pixel block
 * on the first RowAddress call. It stores rows bottom-up with a stride padded to four bytes and
 * hands the finished DIB to its target bitmap when destroyed. If no row was ever requested, the
 * bitmap is left alone. Other tests cover BMP file output, a failed allocation reported as out of
 * memory, quad conversion, and a reader that converts the bitmap it reads.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "error_testutil.h"
#include "gif/gif_dib.h"
#include "gif/gif_support.h"

namespace {

using giftest::ErrorOf;

// Entry i gets red i*10, green i*3, blue 255-i and the PC_NOCOLLAPSE flag, so each channel can be
// told apart in the quads.
HPALETTE RampPalette(int n) {
  std::vector<PALETTEENTRY> e(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    e[static_cast<std::size_t>(i)] = PALETTEENTRY{static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(i * 3),
                                                  static_cast<std::uint8_t>(255 - i), PC_NOCOLLAPSE};
  return CreatePalette(e);
}

}  // namespace

// A 4-bit format is refused as unsupported even at size 0x0, so the format is checked first; any
// failure must leave the target empty.
TEST(DibWriter, CreateRefusesFormatBeforeSize) {
  struct Case {
    TPixelFormat format;
    int width, height;
    const char* error;
  } cases[] = {
      {pf4bit, 0, 0, gifmsg::UnsupportedPixelFormat}, {pf4bit, 10, 10, gifmsg::UnsupportedPixelFormat},
      {pf32bit, 10, 10, gifmsg::UnsupportedPixelFormat}, {pf8bit, 10, 0, gifmsg::InvalidImageDimensions},
      {pf24bit, 0, 3, gifmsg::InvalidImageDimensions}, {pf8bit, -4, 3, gifmsg::InvalidImageDimensions},
      {pf24bit, 3, -1, gifmsg::InvalidImageDimensions},
  };
  for (const Case& c : cases) {
    TBitmap target;
    bool isGif = false;
    std::string message;
    try {
      TDIBWriter w(target, c.format, c.width, c.height, 0);
    } catch (const GIFException& e) {
      isGif = true;
      message = e.what();
    }
    EXPECT_TRUE(isGif) << c.width << "x" << c.height;
    EXPECT_EQ(message, c.error) << c.width << "x" << c.height;
    EXPECT_TRUE(target.Empty());
  }
}

// Rows are padded to multiples of four bytes: 5 bytes become 8 and 15 become 16. Rows are stored
// bottom-up, so row 0 starts at 2*8 and row 2 at 0.
TEST(DibWriter, StrideAndBottomUpRows) {
  TBitmap a, b;
  TDIBWriter w8(a, pf8bit, 5, 3, 0);
  TDIBWriter w24(b, pf24bit, 5, 3, 0);
  EXPECT_EQ(w8.RowStride(), 8);
  EXPECT_EQ(w24.RowStride(), 16);
  std::uint8_t* row0 = w8.RowAddress(0);
  EXPECT_EQ(row0, w8.PixelBlock.data() + 2 * 8);
  EXPECT_EQ(w8.RowAddress(2), w8.PixelBlock.data());
  EXPECT_EQ(w8.PixelBlockSize, 24);
  // The 8-bit info block is the 40-byte header plus 256 four-byte quads, 1064 bytes in all; the
  // 24-bit one is the header alone.
  EXPECT_EQ(w8.InfoBlockSize, 1064);
  w24.RowAddress(0);
  EXPECT_EQ(w24.InfoBlockSize, 40);
  // The pixel block for three rows of stride 16 is 48 bytes.
  EXPECT_EQ(w24.PixelBlockSize, 48);
  // The pixel block starts zeroed, so an unwritten pixel is index 0, not leftover memory.
  for (std::uint8_t v : w8.PixelBlock) EXPECT_EQ(v, 0);
  // Row -1 and row 3 of a three-row writer are both out of range.
  for (int row : {-1, 3}) {
    EXPECT_THROW(w8.RowAddress(row), EInvalidGraphicOperation);
    EXPECT_EQ(ErrorOf([&] { w8.RowAddress(row); }), SScanLine);
  }
}

TEST(DibWriter, ColourTableFromPalette) {
  const HPALETTE pal = RampPalette(16);
  TBitmap target;
  {
    TDIBWriter w(target, pf8bit, 4, 2, pal);
    w.RowAddress(0);
    BITMAPINFOHEADER h;
    std::memcpy(&h, w.InfoBlock.data(), 40);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 4);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biClrUsed, 256u);
    // biClrUsed is always 256 for 8-bit, while biClrImportant counts the palette's 16 entries.
    EXPECT_EQ(h.biClrImportant, 16u);
    const std::uint8_t* q = w.InfoBlock.data() + 40;
    for (int i = 0; i < 256; ++i) {
      const bool used = i < 16;
      EXPECT_EQ(q[4 * i + 0], used ? 255 - i : 0) << i;  // blue first
      EXPECT_EQ(q[4 * i + 1], used ? i * 3 : 0) << i;
      EXPECT_EQ(q[4 * i + 2], used ? i * 10 : 0) << i;
      EXPECT_EQ(q[4 * i + 3], 0) << i;
    }
    // Each pixel is set to r*4+x, so the bitmap can show whether the rows arrived in the right
    // order.
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 4; ++x) w.RowAddress(r)[x] = static_cast<std::uint8_t>(r * 4 + x);
  }
  // Destruction delivered the DIB: pixels top-down, colour table of 256 entries.
  ASSERT_EQ(target.PixelFormat(), pf8bit);
  ASSERT_EQ(target.Width(), 4);
  ASSERT_EQ(target.Height(), 2);
  // In the target the rows read top-down: row 0, pixel 1 holds 1 and row 1, pixel 3 holds 7.
  EXPECT_EQ(target.ScanLine(0)[1], 1);
  EXPECT_EQ(target.ScanLine(1)[3], 7);
  ASSERT_EQ(target.ColorTable().size(), 256u);
  EXPECT_EQ(target.ColorTable()[5].rgbRed, 50);
  // Entries past the palette stay black.
  EXPECT_EQ(target.ColorTable()[200].rgbRed, 0);
  DeleteObject(pal);

  TBitmap plain;
  TDIBWriter w(plain, pf8bit, 1, 1, 0);
  w.RowAddress(0);
  BITMAPINFOHEADER h;
  std::memcpy(&h, w.InfoBlock.data(), 40);
  // Without a palette, no entry is counted as important and the whole quad table is zero.
  EXPECT_EQ(h.biClrImportant, 0u);
  for (std::size_t i = 40; i < w.InfoBlock.size(); ++i) EXPECT_EQ(w.InfoBlock[i], 0);
}

TEST(DibWriter, BitmapFileBytes) {
  TBitmap target;
  TDIBWriter w(target, pf24bit, 2, 2, 0);
  w.RowAddress(0)[0] = 0x11;
  TMemoryStream s;
  w.WriteBitmapFile(s);
  const auto& b = s.Bytes();
  // The 14-byte file header, the 40-byte info header and 2 rows of stride 8 give 70 bytes.
  ASSERT_EQ(b.size(), 14u + 40 + 16);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // Reads a little-endian 32-bit value at offset o.
  auto u32 = [&](std::size_t o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | std::uint32_t(b[o + 3]) << 24; };
  EXPECT_EQ(u32(2), 70u);
  EXPECT_EQ(u32(6), 0u);
  // The pixels start right after both headers, at offset 54.
  EXPECT_EQ(u32(10), 54u);
  // Row 0 is written last, so its first byte sits one stride of 8 past offset 54.
  EXPECT_EQ(b[54 + 8], 0x11);  // row 0 is the last row of the file
}

// A writer that was never asked for a row leaves the target's format, size and pixels unchanged.
TEST(DibWriter, UntouchedWriterLeavesBitmap) {
  TBitmap target(3, 3, pf24bit);
  target.ScanLine(1)[0] = 77;
  { TDIBWriter w(target, pf8bit, 5, 5, 0); }
  EXPECT_EQ(target.PixelFormat(), pf24bit);
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.ScanLine(1)[0], 77);
}

TEST(DibWriter, OversizedDibFailsAsMemory) {
  TBitmap target;
  // A 60000x60000 24-bit DIB needs 180000*60000 bytes, about 10.8 GB, so the allocation at the
  // first RowAddress call fails.
  TDIBWriter w(target, pf24bit, 60000, 60000, 0);
  std::string message;
  try {
    w.RowAddress(0);
  } catch (const EOutOfMemory& e) {
    message = e.what();
  }
  EXPECT_EQ(message, gifmsg::DIBAllocFailed);
  // After the failure the writer holds neither a DIB nor an info block.
  EXPECT_FALSE(w.HasDib());
  EXPECT_TRUE(w.InfoBlock.empty());
}

TEST(DibWriter, PaletteToQuadsSwapsRedAndBlue) {
  PALETTEENTRY e[2] = {{1, 2, 3, 4}, {9, 8, 7, 6}};
  // Rewrites the entries in place: {1,2,3,4} becomes the quad bytes 3,2,1,0, with red and blue
  // swapped and the flag byte zeroed.
  TDIBWriter::PaletteToQuads(e, 2);
  const auto* b = reinterpret_cast<const std::uint8_t*>(e);
  const std::uint8_t want[8] = {3, 2, 1, 0, 7, 8, 9, 0};
  EXPECT_EQ(std::memcmp(b, want, 8), 0);
}

TEST(DibReader, ConvertsTheBitmapItReads) {
  TBitmap mono(10, 2, pf1bit);
  mono.SetPixelValue(3, 1, 1);
  {
    // Reading asks for 24-bit rows, so the 1-bit bitmap is converted. Pixel 3 of row 1 becomes the
    // white bytes 9 to 11.
    TDIBReader reader(mono, pf24bit);
    const std::uint8_t* row = reader.RowAddress(1);
    EXPECT_EQ(row[9], 255);
    EXPECT_EQ(row[10], 255);
    EXPECT_EQ(row[0], 0);
    EXPECT_THROW(reader.RowAddress(2), EInvalidGraphicOperation);
  }
  // The conversion stays on the bitmap after the reader is gone.
  EXPECT_EQ(mono.PixelFormat(), pf24bit);
}
