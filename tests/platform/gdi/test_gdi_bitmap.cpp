/*
 * Exercises the bitmap class's pixel formats. Colours must survive conversion between formats,
 * packed, palette and nibble rows must have the expected byte layouts, and alpha must survive
 * colour writes. It also checks scan-line bounds and resizing, how the colour table and palette
 * handle track each other, refusal of an impossible allocation, and BMP stream round trips
 * alongside rejection of malformed or truncated BMP data.
 */
#include <gtest/gtest.h>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"

namespace {

// Colours every format holds exactly: black, white and the pure primaries at full strength are in
// the 1-bit (black and white only), VGA and halftone tables; the packed formats keep these too.
std::vector<COLORREF> ColoursFor(TPixelFormat f) {
  // A 1-bit bitmap holds only black and white, so only those two are expected back.
  if (f == pf1bit) return {RGB(0, 0, 0), RGB(255, 255, 255)};
  return {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
}

}  // namespace

TEST(Bitmaps, PixelFormatRoundTrips) {
  const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
  for (TPixelFormat f : formats)
    for (TPixelFormat via : formats) {
      // Going through 1 bit would cut every other format's six colours to two.
      if (via == pf1bit && f != pf1bit) continue;  // two colours cannot carry six
      if (via == pf4bit && f == pf8bit) continue;
      const auto colours = ColoursFor(f);
      // Three columns wider than the colour count make the pattern wrap. Because row 1 is shifted
      // by one, every colour appears in both rows.
      TBitmap b(static_cast<int>(colours.size()) + 3, 2, f);
      for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < 2; ++y) b.SetPixelRGB(x, y, colours[static_cast<std::size_t>((x + y) % colours.size())]);
      // The format must actually change; the pixels are checked only after converting back.
      b.SetPixelFormat(via);
      EXPECT_EQ(b.PixelFormat(), via);
      b.SetPixelFormat(f);
      for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < 2; ++y)
          ASSERT_EQ(b.GetPixelRGB(x, y), colours[static_cast<std::size_t>((x + y) % colours.size())])
              << int(f) << " via " << int(via) << " at " << x << "," << y;
    }
}

TEST(Bitmaps, PackedLayouts) {
  struct Case {
    TPixelFormat format;
    COLORREF colour;
    std::vector<std::uint8_t> bytes;
    // Rows pad to four bytes. Three pixels need 6 bytes at 15 or 16 bits, rounded to 8; 9 bytes at
    // 24 bits, rounded to 12; 12 bytes at 32 bits, already aligned.
    int stride;  // for a width of 3
  } cases[] = {
      {pf15bit, RGB(255, 0, 8), {0x01, 0x7C}, 8},
      {pf16bit, RGB(255, 4, 8), {0x21, 0xF8}, 8},
      {pf24bit, RGB(1, 2, 3), {3, 2, 1}, 12},
      {pf32bit, RGB(1, 2, 3), {3, 2, 1, 0}, 12},
  };
  for (const Case& c : cases) {
    TBitmap b(3, 1, c.format);
    EXPECT_EQ(b.Stride(), c.stride) << int(c.format);
    b.SetPixelRGB(1, 0, c.colour);
    // Pixel 1 starts one pixel's size into the row, and each case's byte count equals its pixel's
    // size.
    const std::uint8_t* row = b.ScanLine(0) + c.bytes.size();
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + c.bytes.size()), c.bytes) << int(c.format);
  }
  TBitmap mono(9, 1, pf1bit);
  mono.SetPixelValue(0, 0, 1);
  mono.SetPixelValue(8, 0, 1);
  // Pixels fill each byte from its top bit, so pixel 0 is 0x80 in byte 0 and pixel 8 is 0x80 in
  // byte 1.
  EXPECT_EQ(mono.ScanLine(0)[0], 0x80);
  EXPECT_EQ(mono.ScanLine(0)[1], 0x80);
  TBitmap nib(3, 1, pf4bit);
  nib.SetPixelValue(0, 0, 3);
  nib.SetPixelValue(1, 0, 10);
  // The first pixel takes the high nibble: 3 << 4 | 10 = 0x3A.
  EXPECT_EQ(nib.ScanLine(0)[0], 0x3A);
}

TEST(Bitmaps, AlphaSurvivesColourWrites) {
  TBitmap b(1, 1, pf32bit);
  b.SetPixelValue(0, 0, 0x80112233u);
  b.SetPixelRGB(0, 0, RGB(1, 2, 3));
  // The colour write replaces only the low 24 bits, red in bits 16 to 23, and keeps the top byte
  // 0x80.
  EXPECT_EQ(b.GetPixelValue(0, 0), 0x80010203u);
}

TEST(Bitmaps, ScanLineRangeAndResize) {
  TBitmap b(4, 3, pf8bit);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
  // Valid rows run from 0 to Height() - 1; both ends just outside throw.
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
  b.ScanLine(2)[1] = 42;
  b.SetSize(6, 4);
  EXPECT_EQ(b.ScanLine(2)[1], 42);
  // Growing keeps existing pixels at their coordinates and fills new ones with 0.
  EXPECT_EQ(b.ScanLine(3)[5], 0);
  // A negative width leaves an empty bitmap with width 0 rather than throwing.
  b.SetSize(-3, 2);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
}

TEST(Bitmaps, ColourTableAndPaletteFollowEachOther) {
  TBitmap b(2, 2, pf8bit);
  ASSERT_EQ(b.ColorTable().size(), 256u);
  std::vector<RGBQUAD> table(3);
  table[2] = RGBQUAD{30, 20, 10, 0};
  // A 3-entry table still leaves a 256-entry palette. RGBQUAD is ordered blue, green, red, so
  // entry 2 has red 10 and blue 30.
  b.SetColorTable(table);
  const auto e = PaletteEntries(b.Palette());
  ASSERT_EQ(e.size(), 256u);
  EXPECT_EQ(e[2].peRed, 10);
  EXPECT_EQ(e[2].peBlue, 30);
  const PALETTEENTRY two[2] = {{200, 0, 0, 0}, {0, 0, 200, 0}};
  b.SetPalette(CreatePalette(two, 2));
  // PALETTEENTRY is ordered red, green, blue, so the second entry has blue 200. Entry 2, which
  // earlier had blue 30, now reads 0.
  EXPECT_EQ(b.ColorTable()[1].rgbBlue, 200);
  EXPECT_EQ(b.ColorTable()[2].rgbBlue, 0);

  TBitmap copy;
  copy.Assign(&b);
  EXPECT_NE(copy.Palette(), b.Palette()) << "each bitmap owns its own palette handle";
  EXPECT_EQ(PaletteEntries(copy.Palette()).size(), 2u);
}

TEST(Bitmaps, OversizedBitmapIsRefused) {
  // 70000 * 70000 * 4 bytes is about 19.6 billion, so the constructor must throw EOutOfMemory
  // instead of returning a bitmap.
  EXPECT_THROW(TBitmap(70000, 70000, pf32bit), EOutOfMemory);
}

TEST(Bitmaps, BmpRoundTripOfEveryFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap b(5, 3, f);
    const auto colours = ColoursFor(f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) b.SetPixelRGB(x, y, colours[static_cast<std::size_t>((x * 3 + y) % colours.size())]);
    TMemoryStream s;
    b.SaveToStream(s);
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    // Loading must restore the format it was saved in, not only the colours.
    EXPECT_EQ(back.PixelFormat(), f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixelRGB(x, y), b.GetPixelRGB(x, y)) << int(f);
  }
}

TEST(Bitmaps, BadBmpIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"wrong signature", std::vector<std::uint8_t>(64, 'X')},
      {"truncated header", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    if (!c.bytes.empty()) s.WriteBuffer(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
    s.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic) << c.name;
  }
  // A header that promises more pixel rows than the file holds.
  TBitmap good(4, 4, pf24bit);
  TMemoryStream s;
  good.SaveToStream(s);
  // A 4 x 4 24-bit image has 12-byte rows and 48 pixel bytes; cutting 10 leaves the last row
  // incomplete.
  s.SetSize(s.Size() - 10);
  s.SetPosition(0);
  TBitmap b;
  EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
}
