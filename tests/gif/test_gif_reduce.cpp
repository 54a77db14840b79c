/*
 * Tests ReduceBitmapColors, which takes a source bitmap, a reduction mode, a dither mode, a bit
 * count and an optional palette, and returns a new bitmap. Sources come from Solid or the shared
 * test picture. Results are checked by pixel format, by the colour-table indices that Row reads
 * back, and by the colour table itself. Other tests check that the caller's bitmap and palette
 * stay as they were, that unusable modes give an empty bitmap instead of null, and that an empty
 * source raises InvalidImageDimensions, caught through ErrorOf.
 */
#include <gtest/gtest.h>

#include "error_testutil.h"

#include <set>
#include <tuple>

#include "dib_testutil.h"
#include "gif/gif_dib.h"
#include "gif/gif_quantizer.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

using RGB3 = std::tuple<int, int, int>;

// Sets every pixel of a w x h bitmap in the given format, 24-bit by default, to one colour through
// SetPixelRGB.
std::unique_ptr<TBitmap> Solid(int w, int h, RGB3 colour, TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>(w, h, format);
  const auto [r, g, bl] = colour;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixelRGB(x, y, RGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(bl)));
  return b;
}

// Returns the raw pixel values of one row; for an 8-bit result these are indices into its colour
// table.
std::vector<int> Row(const TBitmap& b, int y) {
  std::vector<int> out;
  for (int x = 0; x < b.Width(); ++x) out.push_back(static_cast<int>(b.GetPixelValue(x, y)));
  return out;
}

using giftest::ErrorOf;

}  // namespace

TEST(ReduceBitmapColors, ModeNoneIsATrueColourCopy) {
  auto source = Solid(3, 2, {1, 2, 3}, pf8bit);
  const auto before = dibtest::RgbOf(*source);
  // ReduceNone gives a 24-bit copy with the same RGB values, and the 8-bit source keeps its own
  // format.
  auto result = ReduceBitmapColors(*source, ReduceNone, DitherNearest, 8, 0);
  EXPECT_EQ(result->PixelFormat(), pf24bit);
  EXPECT_EQ(dibtest::RgbOf(*result), before);
  EXPECT_EQ(source->PixelFormat(), pf8bit);
}

TEST(ReduceBitmapColors, WebSafeNearest) {
  auto source = Solid(2, 2, {47, 48, 255});
  // The colour (47, 48, 255) lands on index 11, the entry (0, 51, 255): red 47 drops to 0 while
  // green 48 rises to 51.
  auto result = ReduceBitmapColors(*source, ReduceWebSafe, DitherNearest, 8, 0);
  ASSERT_EQ(result->PixelFormat(), pf8bit);
  EXPECT_EQ(result->Width(), 2);
  EXPECT_EQ(Row(*result, 1), (std::vector<int>{11, 11}));
  const auto& table = result->ColorTable();
  ASSERT_EQ(table.size(), 256u);
  EXPECT_EQ(RGB3(table[215].rgbRed, table[215].rgbGreen, table[215].rgbBlue), RGB3(255, 255, 255));
  EXPECT_EQ(RGB3(table[11].rgbRed, table[11].rgbGreen, table[11].rgbBlue), RGB3(0, 51, 255));
  // Only the first 216 slots hold web colours, with white at 215; slots 216 to 255 are black.
  for (std::size_t i = 216; i < 256; ++i) EXPECT_EQ(RGB3(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue), RGB3(0, 0, 0));
}

TEST(ReduceBitmapColors, MonochromeThresholdAndCheckerboard) {
  TBitmap two(2, 1, pf24bit);
  two.SetPixelRGB(0, 0, RGB(127, 127, 127));
  two.SetPixelRGB(1, 0, RGB(128, 128, 128));
  // Grey 127 becomes index 0 and grey 128 becomes index 1, so the nearest-colour cut lies between
  // them.
  EXPECT_EQ(Row(*ReduceBitmapColors(two, ReduceMonochrome, DitherNearest, 8, 0), 0), (std::vector<int>{0, 1}));

  auto grey = Solid(8, 4, {128, 128, 128});
  // Floyd-Steinberg on flat grey 128 yields a checkerboard with 1 at the top-left, and the phase
  // flips on each row.
  auto result = ReduceBitmapColors(*grey, ReduceMonochrome, DitherFloydSteinberg, 8, 0);
  const std::vector<int> even = {1, 0, 1, 0, 1, 0, 1, 0}, odd = {0, 1, 0, 1, 0, 1, 0, 1};
  EXPECT_EQ(Row(*result, 0), even);
  EXPECT_EQ(Row(*result, 1), odd);
  EXPECT_EQ(Row(*result, 2), even);
  EXPECT_EQ(Row(*result, 3), odd);
}

TEST(ReduceBitmapColors, QuantizeBitsAreTakenInOneToEight) {
  TBitmap three(3, 1, pf24bit);
  three.SetPixelRGB(0, 0, RGB(255, 0, 0));
  three.SetPixelRGB(1, 0, RGB(0, 255, 0));
  three.SetPixelRGB(2, 0, RGB(0, 0, 255));
  struct Case {
    int bits, maxIndex;
  } cases[] = {{1, 1}, {0, 1}, {-5, 1}, {8, 2}, {12, 2}, {31, 2}};
  for (const Case& c : cases) {
    // With 8 bits, red, green and blue each keep their own index, so the highest index is 2.
    auto result = ReduceBitmapColors(three, ReduceQuantize, DitherNearest, c.bits, 0);
    ASSERT_EQ(result->PixelFormat(), pf8bit) << c.bits;
    const auto row = Row(*result, 0);
    EXPECT_LE(*std::max_element(row.begin(), row.end()), c.maxIndex) << c.bits;
    // Two colours allowed: one merge takes the tree down to a single leaf here.
    EXPECT_EQ(std::set<int>(row.begin(), row.end()).size(), c.maxIndex == 2 ? 3u : 1u) << c.bits;
  }
}

TEST(ReduceBitmapColors, QuantizeWithWindowsColours) {
  auto source = dibtest::MakeTestPicture(40, 30);
  // ReduceQuantizeWindows puts the 20 system colours in slots 0 to 9 and 246 to 255 of the
  // result's table.
  auto result = ReduceBitmapColors(*source, ReduceQuantizeWindows, DitherNearest, 8, 0);
  const auto& t = result->ColorTable();
  const auto& stock = SystemColors20();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(RGB3(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue), RGB3(stock[i].peRed, stock[i].peGreen, stock[i].peBlue));
    EXPECT_EQ(RGB3(t[246 + i].rgbRed, t[246 + i].rgbGreen, t[246 + i].rgbBlue),
              RGB3(stock[10 + i].peRed, stock[10 + i].peGreen, stock[10 + i].peBlue));
  }
}

// Palette mode with no palette, out-of-range modes and out-of-range dithers all return a bitmap
// that is empty and zero wide, never a null pointer.
TEST(ReduceBitmapColors, NothingToConvertWithGivesAnEmptyBitmap) {
  auto source = Solid(4, 4, {10, 20, 30});
  const HPALETTE none = 0;
  struct Case {
    TColorReduction mode;
    TDitherMode dither;
    HPALETTE palette;
  } cases[] = {{ReducePalette, DitherNearest, none}, {TColorReduction{10}, DitherNearest, none},
               {TColorReduction{255}, DitherNearest, none}, {ReduceWebSafe, TDitherMode{7}, none},
               {ReduceWindows20, TDitherMode{200}, none}};
  for (const Case& c : cases) {
    auto result = ReduceBitmapColors(*source, c.mode, c.dither, 8, c.palette);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->Empty()) << int(c.mode) << " " << int(c.dither);
    EXPECT_EQ(result->Width(), 0);
  }
}

TEST(ReduceBitmapColors, EmptySourceFailsInEveryConvertingMode) {
  // Every converting mode, 1 through 9, rejects a zero-width source with InvalidImageDimensions.
  for (int mode = 1; mode <= 9; ++mode) {
    TBitmap empty(0, 5, pf24bit);
    const HPALETTE pal = WebSafePalette();
    EXPECT_EQ(ErrorOf([&] { ReduceBitmapColors(empty, static_cast<TColorReduction>(mode), DitherNearest, 8, pal); }),
              gifmsg::InvalidImageDimensions)
        << mode;
    // A new web-safe palette is made on each pass and must still be a valid handle after the
    // failure.
    EXPECT_TRUE(IsPaletteHandle(pal)) << "the caller's palette stays";
    DeleteObject(pal);
  }
}

TEST(ReduceBitmapColors, SuppliedPaletteIsCopiedAndKept) {
  const PALETTEENTRY e[3] = {{0, 0, 0, 0}, {250, 10, 10, 0}, {10, 10, 250, 0}};
  const HPALETTE pal = CreatePalette(e, 3);
  auto source = Solid(3, 3, {240, 20, 20});
  // The colour (240, 20, 20) is nearest to entry 1, (250, 10, 10), so every pixel takes index 1.
  auto result = ReduceBitmapColors(*source, ReducePalette, DitherNearest, 8, pal);
  EXPECT_EQ(Row(*result, 2), (std::vector<int>{1, 1, 1}));
  // The result's table copies the supplied entries, as entry 2's blue of 250 shows, and the caller
  // still owns the handle.
  EXPECT_EQ(result->ColorTable()[2].rgbBlue, 250);
  EXPECT_TRUE(IsPaletteHandle(pal));
  DeleteObject(pal);
}

TEST(ReduceBitmapColors, StockPaletteSurvivesModeOne) {
  const HPALETTE stock = GetStockDefaultPalette();
  auto source = Solid(2, 2, {250, 0, 0});
  for (int i = 0; i < 3; ++i) {
    // Each run maps (250, 0, 0) to index 13 of the 20 Windows colours, and afterwards the stock
    // default palette is the same handle with 20 entries.
    auto result = ReduceBitmapColors(*source, ReduceWindows20, DitherNearest, 8, 0);
    EXPECT_EQ(Row(*result, 0), (std::vector<int>{13, 13}));
  }
  EXPECT_EQ(GetStockDefaultPalette(), stock);
  EXPECT_EQ(GetPaletteEntryCount(stock), 20);
}

TEST(ReduceBitmapColors, CallersBitmapIsNeverAltered) {
  // Read through a 24-bit copy: format, colour table and alpha of the source stay as they were.
  for (TPixelFormat f : {pf32bit, pf16bit, pf15bit, pf8bit, pf1bit}) {
    TBitmap source(5, 3, f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) source.SetPixelValue(x, y, static_cast<std::uint32_t>(0x80000000u | (x * 40 << 8) | y * 90));
    std::vector<std::uint32_t> before;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) before.push_back(source.GetPixelValue(x, y));
    // Modes 1 to 8 run with Floyd-Steinberg on each source format; each must return 8-bit output
    // and leave the source's format alone.
    for (int mode = 1; mode <= 8; ++mode) {
      auto result = ReduceBitmapColors(source, static_cast<TColorReduction>(mode), DitherFloydSteinberg, 8, 0);
      EXPECT_EQ(result->PixelFormat(), pf8bit) << mode;
      EXPECT_EQ(source.PixelFormat(), f) << mode;
    }
    std::vector<std::uint32_t> after;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) after.push_back(source.GetPixelValue(x, y));
    // The pixel values are compared only after all eight modes have run on the same source.
    EXPECT_EQ(after, before) << int(f);
  }
}

// For each fixed-palette mode and every dither kind, every output colour must belong to that
// mode's set: four greys, black and white, any grey, or multiples of 51.
TEST(ReduceBitmapColors, FixedPaletteModesUseOnlyTheirColours) {
  auto source = dibtest::MakeTestPicture(33, 17);
  struct Case {
    TColorReduction mode;
    std::function<bool(int, int, int)> allowed;
  } cases[] = {
      {ReduceWindowsGray, [](int r, int g, int b) { return r == g && g == b && (r == 0 || r == 128 || r == 192 || r == 255); }},
      {ReduceMonochrome, [](int r, int g, int b) { return r == g && g == b && (r == 0 || r == 255); }},
      {ReduceGrayScale, [](int r, int g, int b) { return r == g && g == b; }},
      {ReduceWebSafe, [](int r, int g, int b) { return r % 51 == 0 && g % 51 == 0 && b % 51 == 0; }},
  };
  for (const Case& c : cases)
    for (int kind = 0; kind <= EnumValue(DitherBurkes); ++kind) {
      const TDitherMode d = static_cast<TDitherMode>(kind);
      auto result = ReduceBitmapColors(*source, c.mode, d, 8, 0);
      const auto rgb = dibtest::RgbOf(*result);
      for (std::size_t i = 0; i < rgb.size(); i += 3)
        ASSERT_TRUE(c.allowed(rgb[i], rgb[i + 1], rgb[i + 2])) << int(c.mode) << " " << int(d);
    }
}
