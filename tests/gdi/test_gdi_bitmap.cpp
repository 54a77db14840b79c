#include <gtest/gtest.h>

#include <memory>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"

namespace {

// Colours every format holds exactly: black, white and the pure primaries at full strength are in
// the 1-bit (black and white only), VGA and halftone tables; the packed formats keep these too.
std::vector<COLORREF> ColoursFor(TPixelFormat f) {
  if (f == pf1bit) return {RGB(0, 0, 0), RGB(255, 255, 255)};
  return {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
}

}  // namespace

TEST(Bitmaps, PixelFormatRoundTrips) {
  const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
  for (TPixelFormat f : formats)
    for (TPixelFormat via : formats) {
      if (via == pf1bit && f != pf1bit) continue;  // two colours cannot carry six
      if (via == pf4bit && f == pf8bit) continue;
      const auto colours = ColoursFor(f);
      TBitmap b(static_cast<int>(colours.size()) + 3, 2, f);
      for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < 2; ++y) b.SetPixelRGB(x, y, colours[static_cast<std::size_t>((x + y) % colours.size())]);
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
    const std::uint8_t* row = b.ScanLine(0) + c.bytes.size();
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + c.bytes.size()), c.bytes) << int(c.format);
  }
  TBitmap mono(9, 1, pf1bit);
  mono.SetPixelValue(0, 0, 1);
  mono.SetPixelValue(8, 0, 1);
  EXPECT_EQ(mono.ScanLine(0)[0], 0x80);
  EXPECT_EQ(mono.ScanLine(0)[1], 0x80);
  TBitmap nib(3, 1, pf4bit);
  nib.SetPixelValue(0, 0, 3);
  nib.SetPixelValue(1, 0, 10);
  EXPECT_EQ(nib.ScanLine(0)[0], 0x3A);
}

TEST(Bitmaps, AlphaSurvivesColourWrites) {
  TBitmap b(1, 1, pf32bit);
  b.SetPixelValue(0, 0, 0x80112233u);
  b.SetPixelRGB(0, 0, RGB(1, 2, 3));
  EXPECT_EQ(b.GetPixelValue(0, 0), 0x80010203u);
}

TEST(Bitmaps, ScanLineRangeAndResize) {
  TBitmap b(4, 3, pf8bit);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
  b.ScanLine(2)[1] = 42;
  b.SetSize(6, 4);
  EXPECT_EQ(b.ScanLine(2)[1], 42);
  EXPECT_EQ(b.ScanLine(3)[5], 0);
  b.SetSize(-3, 2);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
}

TEST(Bitmaps, ColourTableAndPaletteFollowEachOther) {
  TBitmap b(2, 2, pf8bit);
  ASSERT_EQ(b.ColorTable().size(), 256u);
  std::vector<RGBQUAD> table(3);
  table[2] = RGBQUAD{30, 20, 10, 0};
  b.SetColorTable(table);
  const auto e = PaletteEntries(b.Palette());
  ASSERT_EQ(e.size(), 256u);
  EXPECT_EQ(e[2].peRed, 10);
  EXPECT_EQ(e[2].peBlue, 30);
  const PALETTEENTRY two[2] = {{200, 0, 0, 0}, {0, 0, 200, 0}};
  b.SetPalette(CreatePalette(two, 2));
  EXPECT_EQ(b.ColorTable()[1].rgbBlue, 200);
  EXPECT_EQ(b.ColorTable()[2].rgbBlue, 0);

  TBitmap copy;
  copy.Assign(&b);
  EXPECT_NE(copy.Palette(), b.Palette()) << "each bitmap owns its own palette handle";
  EXPECT_EQ(PaletteEntries(copy.Palette()).size(), 2u);
}

TEST(Bitmaps, OversizedBitmapIsRefused) {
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
    EXPECT_EQ(back.PixelFormat(), f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixelRGB(x, y), b.GetPixelRGB(x, y)) << int(f);
  }
}

namespace {

// A BMP file with a 40-byte header, a table of `colours` grey entries and the given pixel data.
std::vector<std::uint8_t> BmpFile(int width, int height, int bits, std::uint32_t compression, int colours,
                                  const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> f = {'B', 'M'};
  auto put32 = [&f](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
  put32(offBits + static_cast<std::uint32_t>(data.size()));
  put32(0);
  put32(offBits);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  f.insert(f.end(), {1, 0, static_cast<std::uint8_t>(bits), 0});
  put32(compression);
  put32(static_cast<std::uint32_t>(data.size()));
  put32(0);
  put32(0);
  put32(static_cast<std::uint32_t>(colours));
  put32(0);
  for (int i = 0; i < colours; ++i) f.insert(f.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::unique_ptr<TBitmap> LoadBmp(const std::vector<std::uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
  auto b = std::make_unique<TBitmap>();
  b->LoadFromStream(s);
  return b;
}

}  // namespace

TEST(Bitmaps, RunLengthEscapes) {
  // 6 x 3, 4 bits, bottom row first: a run of 3 pixels alternating 1 and 2, an absolute run of 3
  // (padded to a word), end of line; a delta of (2, 1) skips the middle row, a run of 2 fives at
  // x 2..3 of the top row, end of bitmap. Pixels the data skip stay 0.
  const auto b = LoadBmp(BmpFile(6, 3, 4, BI_RLE4, 16,
                                    {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 2, 1, 2, 0x55, 0, 1}));
  const std::vector<std::vector<std::uint32_t>> expected = {{0, 0, 5, 5, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 2, 1, 3, 4, 5}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b->GetPixelValue(x, y), expected[y][x]) << x << "," << y;
  // 8 bits: an absolute run of odd length is padded; a run beyond the row is cut at its end.
  const auto c = LoadBmp(BmpFile(3, 1, 8, BI_RLE8, 256, {0, 3, 7, 8, 9, 0, 5, 1, 0, 1}));
  EXPECT_EQ(c->GetPixelValue(0, 0), 7u);
  EXPECT_EQ(c->GetPixelValue(2, 0), 9u);
}

TEST(Bitmaps, DeclaredSizeIsCheckedBeforeTheBitmapIsMade) {
  // A few bytes that declare 40000 x 40000 pixels: refused as not valid, not as out of memory.
  for (int bits : {1, 8, 24, 32}) {
    EXPECT_THROW(LoadBmp(BmpFile(40000, 40000, bits, BI_RGB, bits <= 8 ? 2 : 0, {1, 2, 3, 4})), EInvalidGraphic) << bits;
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
  s.SetSize(s.Size() - 10);
  s.SetPosition(0);
  TBitmap b;
  EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
}
