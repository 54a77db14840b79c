// The reduction's own walks against the parts they stand for: the optimised palette against the
// public octree quantiser fed the same pixels, and the row walks of the plain and Floyd-Steinberg
// engines against the engines driven pixel by pixel through DitherPixel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "gif/gif_dib.h"
#include "gif/gif_dither.h"
#include "gif/gif_lookups.h"
#include "gif/gif_quantizer.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

// Pictures that make the octree merge at every level: smooth shading with noise, pure noise, few
// colours, and stripes of two colours.
std::unique_ptr<TBitmap> Picture(int kind, int width, int height) {
  auto b = std::make_unique<TBitmap>(width, height, pf24bit);
  // The seed mixes kind and width, so each kind and size always draws the same picture, and
  // pictures of one kind but different widths differ.
  std::mt19937 random(static_cast<unsigned>(kind * 7919 + width));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = b->ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      int r, g, bl;
      switch (kind) {
        case 0: {
          // random() % 9 gives 0 to 8, so n is a noise step from -4 to 4, shared by all three
          // channels of this pixel.
          const int n = static_cast<int>(random() % 9) - 4;
          // Red climbs across the row and green falls down the picture by integer division: at x =
          // 75 of 150, red is 40 + 13500 / 150 = 130 before noise.
          r = 40 + 180 * x / width + n, g = 200 - 150 * y / height + n, bl = 128 + int(60 * std::sin(x * 0.1)) + n;
          break;
        }
        case 1: r = int(random() % 256), g = int(random() % 256), bl = int(random() % 256); break;
        // Blocks of 16 by 16 pixels, with red stepping by 60 and green by 90 modulo 256, so there
        // are only a few colours: block column 5 gives red 300 % 256 = 44.
        case 2: r = (x / 16) * 60 % 256, g = (y / 16) * 90 % 256, bl = 30; break;
        // Grey stripes three columns wide: x from 0 to 2 gives 5, x from 3 to 5 gives 250, and so
        // on.
        default: r = g = bl = (x / 3) % 2 ? 250 : 5; break;
      }
      // The 24-bit scanline holds each pixel as blue, green, red; the clamp keeps any sum outside
      // 0 to 255 from wrapping in the byte cast.
      p[0] = static_cast<std::uint8_t>(std::clamp(bl, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    }
  }
  return b;
}

std::vector<PALETTEENTRY> EntriesOf(HPALETTE pal) { return PaletteEntries(pal); }

TEST(ReducePaths, OptimisedPaletteIsThePublicQuantisersColours) {
  for (int kind = 0; kind < 4; ++kind)
    for (int colors : {256, 236, 100, 40, 17, 9, 5, 3, 2, 1}) {
      auto picture = Picture(kind, 150, 110);
      TDIBReader reader(*picture, pf24bit);
      // The palette under test comes from the reduction's own optimised walk over this reader.
      const HPALETTE pal = QuantizedPalette(reader, colors, 8, false);
      const auto got = EntriesOf(pal);
      // The entries are copied out first, so the handle can be released before the comparison.
      DeleteObject(pal);

      TColorQuantizer quantizer(colors, 8);
      // The public quantiser gets the same reader and the same colour limit; its export is the
      // reference.
      quantizer.FeedImage(reader);
      RGBQUAD quads[256];
      // n caps the exported count at colors; entries from n on are expected to be black.
      const int n = std::min(quantizer.ExportColors(quads), colors);
      // The optimised palette must hold exactly colors entries however few colours the picture
      // has, so any gap past n is padding.
      ASSERT_EQ(got.size(), static_cast<std::size_t>(colors));
      for (int i = 0; i < colors; ++i) {
        const RGBQUAD want = i < n ? quads[i] : RGBQUAD{0, 0, 0, 0};
        ASSERT_EQ(got[i].peRed, want.rgbRed) << kind << " " << colors << " entry " << i;
        ASSERT_EQ(got[i].peGreen, want.rgbGreen) << kind << " " << colors << " entry " << i;
        ASSERT_EQ(got[i].peBlue, want.rgbBlue) << kind << " " << colors << " entry " << i;
      }
    }
}

// A picture of exactly `count` colours, each one at least once, in a scattered order; many of them
// share a bucket of the general lookup (a step of 1 or 2 apart), others lie far apart.
std::unique_ptr<TBitmap> PictureOfColours(int count, int width, int height, unsigned seed) {
  // Seeded per case, so each case draws the same colours and layout on every run.
  std::mt19937 random(seed);
  std::vector<std::array<std::uint8_t, 3>> colours;
  for (int i = 0; static_cast<int>(colours.size()) < count; ++i) {
    // Every third candidate is random; the others walk a tight grid (red 100 to 106, green 50 to
    // 62 in steps of 2, blue rising every 49 candidates), so neighbours differ by 1 or 2 in one
    // channel.
    if (i % 3 == 0) colours.push_back({std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
    else colours.push_back({std::uint8_t(100 + i % 7), std::uint8_t(50 + (i / 7) % 7 * 2), std::uint8_t(200 + i / 49)});
    // A candidate equal to an earlier colour is dropped, so the loop ends only with count distinct
    // colours; i still advances, so the next candidate is a different one.
    for (std::size_t j = 0; j + 1 < colours.size(); ++j)
      if (colours[j] == colours.back()) {
        colours.pop_back();
        break;
      }
  }
  auto b = std::make_unique<TBitmap>(width, height, pf24bit);
  for (int i = 0; i < width * height; ++i) {
    // The first count pixels take the colours in order, so each appears at least once when width *
    // height is at least count (61 * 29 = 1769 covers the largest case, 400); the rest are picked
    // at random.
    const auto& c = colours[static_cast<std::size_t>(i < count ? i : static_cast<int>(random() % count))];
    std::uint8_t* p = b->ScanLine(i / width) + 3 * (i % width);
    // Colours are kept as red, green, blue and are written to the scanline in reverse.
    p[0] = c[2];
    p[1] = c[1];
    p[2] = c[0];
  }
  return b;
}

TEST(ReducePaths, PicturesOfFewColoursReduceAsThroughTheTree) {
  // Modes 7 and 8 on pictures of up to as many colours as the palette may hold, and a few more: the
  // reduced bytes and colour table are those of the public quantiser's palette through mode 9.
  struct Case {
    TColorReduction mode;
    int bits;
    int colours;
  } cases[] = {{ReduceQuantize, 8, 1},   {ReduceQuantize, 8, 2},   {ReduceQuantize, 8, 17},
               {ReduceQuantize, 8, 255}, {ReduceQuantize, 8, 256}, {ReduceQuantize, 8, 257},
               {ReduceQuantize, 8, 400}, {ReduceQuantize, 4, 16},  {ReduceQuantize, 4, 17},
               {ReduceQuantize, 1, 2},   {ReduceQuantizeWindows, 8, 236}, {ReduceQuantizeWindows, 8, 237}};
  for (const Case& c : cases)
    for (TDitherMode dither : {DitherNearest, DitherFloydSteinberg}) {
      // The seed depends only on the case, so both dither modes of a case see the same picture.
      auto picture = PictureOfColours(c.colours, 61, 29, static_cast<unsigned>(c.colours * 31 + c.bits));
      const bool windows = c.mode == ReduceQuantizeWindows;
      // Windows mode leaves 236 places for picture colours; otherwise the limit is 2 to the power
      // of bits, for example 16 at 4 bits.
      const int limit = windows ? 236 : 1 << c.bits;
      TDIBReader reader(*picture, pf24bit);
      TColorQuantizer quantizer(limit, 8);
      quantizer.FeedImage(reader);
      RGBQUAD quads[256];
      const int n = std::min(quantizer.ExportColors(quads), limit);
      // Entries that are not filled stay black; the Windows table is the full 256.
      std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(windows ? 256 : limit), PALETTEENTRY{0, 0, 0, 0});
      // In Windows mode the first ten system colours take entries 0 to 9 and the last ten take 246
      // to 255, so the 236 picture colours fit exactly into 10 to 245.
      const int first = windows ? 10 : 0;
      if (windows)
        for (int i = 0; i < 10; ++i) {
          entries[static_cast<std::size_t>(i)] = SystemColors20()[i];
          entries[static_cast<std::size_t>(246 + i)] = SystemColors20()[10 + i];
        }
      for (int i = 0; i < n; ++i)
        entries[static_cast<std::size_t>(first + i)] = PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
      const HPALETTE tree = CreatePalette(entries);
      // The expected result maps the picture onto the hand-built palette at 8 bits with the same
      // dither.
      const auto want = ReduceBitmapColors(*picture, ReducePalette, dither, 8, tree);
      DeleteObject(tree);
      // The mode under test is given no palette and builds its own from the picture.
      const auto got = ReduceBitmapColors(*picture, c.mode, dither, c.bits, 0);
      ASSERT_EQ(got->ColorTable().size(), want->ColorTable().size());
      for (std::size_t i = 0; i < want->ColorTable().size(); ++i) {
        ASSERT_EQ(got->ColorTable()[i].rgbRed, want->ColorTable()[i].rgbRed) << c.colours << " entry " << i;
        ASSERT_EQ(got->ColorTable()[i].rgbGreen, want->ColorTable()[i].rgbGreen) << c.colours << " entry " << i;
        ASSERT_EQ(got->ColorTable()[i].rgbBlue, want->ColorTable()[i].rgbBlue) << c.colours << " entry " << i;
      }
      // Each row compares its first Width bytes; bytes past them are not compared.
      for (int y = 0; y < picture->Height(); ++y)
        ASSERT_EQ(std::memcmp(got->ScanLine(y), want->ScanLine(y), static_cast<std::size_t>(picture->Width())), 0)
            << int(c.mode) << " bits " << c.bits << " colours " << c.colours << " dither " << int(dither) << " row " << y;
    }
}

// The engine of the kind over the lookup of the mode, driven one DitherPixel at a time.
std::vector<std::uint8_t> PixelByPixel(TBitmap& picture, TColorReduction mode, TDitherMode dither, HPALETTE pal) {
  // The lookup follows the reduction mode: the three fixed-palette modes have their own lookups,
  // and any other mode uses the general fast lookup on pal.
  std::unique_ptr<TColorLookup> lookup;
  switch (mode) {
    case ReduceMonochrome: lookup = std::make_unique<TMonochromeLookup>(pal); break;
    case ReduceGrayScale: lookup = std::make_unique<TGrayScaleLookup>(pal); break;
    case ReduceWebSafe: lookup = std::make_unique<TNetscapeColorLookup>(pal); break;
    default: lookup = std::make_unique<TFastColorLookup>(pal); break;
  }
  const int w = picture.Width(), h = picture.Height();
  auto engine = CreateDitherEngine(dither, w, *lookup);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  // r, g and b receive the colour each pixel is given; only the returned index is kept.
  std::uint8_t r, g, b;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = picture.ScanLine(y);
    // The engine, not this loop, moves CurrentColumn as DitherPixel is called, so the row is
    // visited in whatever order the engine walks it; the loop ends once the column leaves 0 to
    // Span - 1.
    while (engine->CurrentColumn >= 0 && engine->CurrentColumn < engine->Span) {
      const int x = engine->CurrentColumn;
      // The scanline is blue, green, red, so red comes from offset 2.
      out[static_cast<std::size_t>(y) * w + x] = engine->DitherPixel(src[3 * x + 2], src[3 * x + 1], src[3 * x], r, g, b);
    }
    // EndRow is called once per row, after its last pixel, to set the engine up for the next row.
    engine->EndRow();
  }
  return out;
}

TEST(ReducePaths, RowWalksGiveTheEnginesPixels) {
  // One halftone palette serves every mode 9 case and is deleted after the loops.
  const HPALETTE halftone = CreateHalftonePalette();
  struct Case {
    TColorReduction mode;
    HPALETTE palette;
  };
  // The fixed-palette modes take no palette; only mode 9 is given the halftone one.
  for (const Case& c : {Case{ReduceWebSafe, 0}, Case{ReduceGrayScale, 0}, Case{ReduceMonochrome, 0},
                        Case{ReducePalette, halftone}})
    for (TDitherMode dither : {DitherNearest, DitherFloydSteinberg})
      for (int kind = 0; kind < 4; ++kind)
        for (auto [w, h] : {std::pair{97, 53}, std::pair{1, 40}, std::pair{40, 1}}) {
          auto picture = Picture(kind, w, h);
          const auto reduced = ReduceBitmapColors(*picture, c.mode, dither, 8, c.palette);
          ASSERT_EQ(reduced->Width(), w);
          // Every mode here gives one byte per pixel, so a scanline byte is that pixel's index.
          ASSERT_EQ(reduced->PixelFormat(), pf8bit);
          // The lookups answer by the fixed palettes' order; mode 9 looks into its own copy.
          const HPALETTE pal = c.mode == ReducePalette ? CopyPalette(c.palette) : 0;
          const auto want = PixelByPixel(*picture, c.mode, dither, pal);
          // The copy is released once the reference pixels exist; for the fixed modes pal is 0 and
          // nothing is deleted.
          if (pal) DeleteObject(pal);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              ASSERT_EQ(reduced->ScanLine(y)[x], want[static_cast<std::size_t>(y) * w + x])
                  << int(c.mode) << " dither " << int(dither) << " kind " << kind << " " << w << "x" << h << " at " << x
                  << "," << y;
        }
  DeleteObject(halftone);
}

TEST(ReducePaths, ColourTableIsThePaletteThenBlack) {
  auto picture = Picture(0, 30, 20);
  // Web-safe mode at 8 bits on a shaded picture, with no palette passed.
  const auto reduced = ReduceBitmapColors(*picture, ReduceWebSafe, DitherNearest, 8, 0);
  const HPALETTE web = WebSafePalette();
  const auto entries = EntriesOf(web);
  DeleteObject(web);
  const auto& table = reduced->ColorTable();
  // The table has 256 entries while the web-safe palette has fewer, so every entry from the
  // palette's size on must be black.
  ASSERT_EQ(table.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    // RGBQUAD is built as blue, green, red, reserved, which reverses the palette entry's red-first
    // order.
    const RGBQUAD want = i < entries.size() ? RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0}
                                            : RGBQUAD{0, 0, 0, 0};
    EXPECT_EQ(table[i].rgbRed, want.rgbRed) << i;
    EXPECT_EQ(table[i].rgbGreen, want.rgbGreen) << i;
    EXPECT_EQ(table[i].rgbBlue, want.rgbBlue) << i;
    EXPECT_EQ(table[i].rgbReserved, 0) << i;
  }
}

}  // namespace
