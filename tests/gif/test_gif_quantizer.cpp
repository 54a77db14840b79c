/*
 * Checks the octree colour quantizer and the palette builders built on it. Each test makes a small
 * 24-bit bitmap pixel by pixel and reads it through a TDIBReader. The reader is fed to a
 * TColorQuantizer, and its leaf count, root and exported colours are compared with values worked
 * out by hand. The same readers are also turned into HPALETTEs whose entries and flags are
 * inspected, and every palette a test makes is released with DeleteObject.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "gif/gif_quantizer.h"
#include "gif/gif_support.h"

namespace {

using RGB3 = std::tuple<int, int, int>;

// Builds a bitmap from row-major pixels, with the height being the pixel count divided by the
// width; for example, 12 pixels at width 4 give a 4 x 3 picture.
std::unique_ptr<TBitmap> PictureOf(const std::vector<RGB3>& pixels, int width) {
  const int height = width ? static_cast<int>(pixels.size()) / width : 0;
  auto b = std::make_unique<TBitmap>(width, height, pf24bit);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto [r, g, bl] = pixels[i];
    // Pixel i lands on row i / width at byte 3 * (i % width); for example, i = 5 at width 4 is row
    // 1, bytes 3 to 5.
    std::uint8_t* p = b->ScanLine(static_cast<int>(i) / width) + 3 * (static_cast<int>(i) % width);
    // A 24-bit scan line stores blue, green and red in that order, so the tuple is written back to
    // front.
    p[0] = static_cast<std::uint8_t>(bl);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(r);
  }
  return b;
}

// ExportColors fills the leading entries of the 256-slot array and returns how many it filled, and
// only those are converted.
std::vector<RGB3> Export(TColorQuantizer& q) {
  RGBQUAD quads[256];
  const int n = q.ExportColors(quads);
  std::vector<RGB3> out;
  for (int i = 0; i < n; ++i) out.emplace_back(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue);
  return out;
}

// Keeps the three colour components of each entry and drops peFlags, which the tests check
// separately.
std::vector<RGB3> EntriesOf(HPALETTE pal) {
  std::vector<RGB3> out;
  for (const auto& e : PaletteEntries(pal)) out.emplace_back(e.peRed, e.peGreen, e.peBlue);
  return out;
}

}  // namespace

TEST(OctreeQuantizer, OneColourGivesOneLeaf) {
  auto b = PictureOf(std::vector<RGB3>(12, RGB3(10, 200, 30)), 4);
  TDIBReader reader(*b, pf24bit);
  TColorQuantizer q(256, 8);
  EXPECT_TRUE(q.FeedImage(reader));
  EXPECT_EQ(q.LeafTotal, 1);
  EXPECT_EQ(Export(q), (std::vector<RGB3>{{10, 200, 30}}));

  // The palette is built again from the same reader with the same limits; passing false leaves out
  // the Windows colours.
  const HPALETTE pal = QuantizedPalette(reader, 256, 8, false);
  const auto e = EntriesOf(pal);
  ASSERT_EQ(e.size(), 256u);
  EXPECT_EQ(e[0], RGB3(10, 200, 30));
  // Every slot after the single quantised colour reads back as black, since the palette is always
  // 256 entries long.
  for (std::size_t i = 1; i < 256; ++i) EXPECT_EQ(e[i], RGB3(0, 0, 0)) << i;
  EXPECT_EQ(PaletteEntries(pal)[0].peFlags, 0);
  DeleteObject(pal);
}

TEST(OctreeQuantizer, MergeOfTheDeepestNode) {
  // The eight colours with components 0 or 1 split only at level 7: the eighth makes eight
  // leaves under one node, which is merged into a single leaf of their average (4 div 8 = 0).
  std::vector<RGB3> px;
  // The bits of i give red, green and blue; for example, i = 5 gives (1, 0, 1).
  for (int i = 0; i < 8; ++i) px.emplace_back(i >> 2 & 1, i >> 1 & 1, i & 1);
  auto b = PictureOf(px, 8);
  TDIBReader reader(*b, pf24bit);
  TColorQuantizer q(7, 8);
  q.FeedImage(reader);
  EXPECT_EQ(q.LeafTotal, 1);
  EXPECT_EQ(Export(q), (std::vector<RGB3>{{0, 0, 0}}));
}

TEST(OctreeQuantizer, LimitOfOneAveragesEverything) {
  auto b = PictureOf({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 31}}, 2);
  TDIBReader reader(*b, pf24bit);
  TColorQuantizer q(1, 8);
  q.FeedImage(reader);
  EXPECT_EQ(q.LeafTotal, 1);
  // The single leaf is the integer average of each component; for example, red is (255 + 0 + 0 +
  // 10) / 4 = 66.
  EXPECT_EQ(Export(q), (std::vector<RGB3>{{265 / 4, 275 / 4, 286 / 4}}));
}

TEST(OctreeQuantizer, TreeOrderWhateverTheHits) {
  // Red's top bit comes first, then green's, then blue's: blue (0,0,255) has child 1, green 2, red 4.
  std::vector<RGB3> px = {{255, 0, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}};
  auto b = PictureOf(px, 6);
  TDIBReader reader(*b, pf24bit);
  TColorQuantizer q(256, 8);
  q.FeedImage(reader);
  // Export follows the child order, not the hit counts: green has three hits, blue two and red
  // one, yet blue comes first.
  EXPECT_EQ(Export(q), (std::vector<RGB3>{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}));
}

// A zero-width bitmap has no pixels, so feeding still succeeds but no root is created and nothing
// is exported.
TEST(OctreeQuantizer, EmptyPictureHasNoTree) {
  TBitmap empty(0, 5, pf24bit);
  TDIBReader reader(empty, pf24bit);
  TColorQuantizer q(256, 8);
  EXPECT_TRUE(q.FeedImage(reader));
  EXPECT_EQ(q.Root, nullptr);
  EXPECT_TRUE(Export(q).empty());
}

TEST(OctreeQuantizer, NeverMoreLeavesThanTheLimit) {
  std::vector<RGB3> px;
  for (int i = 0; i < 4096; ++i) px.emplace_back((i * 37) & 255, (i * 91) & 255, (i * 13 + i / 16) & 255);
  auto b = PictureOf(px, 64);
  for (int limit : {2, 16, 100, 256}) {
    TDIBReader reader(*b, pf24bit);
    TColorQuantizer q(limit, 8);
    q.FeedImage(reader);
    EXPECT_LE(q.LeafTotal, limit);
    // For each limit, the leaf count stays at or below it and the number of exported colours
    // equals the leaf count.
    EXPECT_EQ(static_cast<int>(Export(q).size()), q.LeafTotal);
  }
}

// With true, slots 0 to 9 take the first ten system colours and slots 246 to 255 the last ten. The
// quantised colours start at slot 10, and slot 12, past the two input colours, is black.
TEST(QuantizedPalette, WindowsColoursFrameTheQuantisedOnes) {
  auto b = PictureOf({{1, 2, 3}, {200, 100, 50}}, 2);
  TDIBReader reader(*b, pf24bit);
  const HPALETTE pal = QuantizedPalette(reader, 256, 8, true);
  const auto e = PaletteEntries(pal);
  const auto& stock = SystemColors20();
  ASSERT_EQ(e.size(), 256u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(e[static_cast<std::size_t>(i)].peRed, stock[i].peRed) << i;
    EXPECT_EQ(e[static_cast<std::size_t>(246 + i)].peBlue, stock[10 + i].peBlue) << i;
    EXPECT_EQ(e[static_cast<std::size_t>(246 + i)].peGreen, stock[10 + i].peGreen) << i;
  }
  EXPECT_EQ(RGB3(e[10].peRed, e[10].peGreen, e[10].peBlue), RGB3(1, 2, 3));
  EXPECT_EQ(RGB3(e[11].peRed, e[11].peGreen, e[11].peBlue), RGB3(200, 100, 50));
  EXPECT_EQ(RGB3(e[12].peRed, e[12].peGreen, e[12].peBlue), RGB3(0, 0, 0));
  DeleteObject(pal);
}

TEST(QuantizedPalette, BitmapPaletteConvertsItsBitmap) {
  TBitmap b(3, 3, pf32bit);
  // Building a palette from a bitmap converts that bitmap to 24-bit in place; here the palette has
  // 4 entries, the limit given.
  const HPALETTE pal = QuantizedBitmapPalette(b, 4, 8, false);
  EXPECT_EQ(GetPaletteEntryCount(pal), 4);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  DeleteObject(pal);
}

// The fixed palettes are checked for their grey levels and their PC_NOCOLLAPSE flags. Gray256 must
// have green equal to its index, and the halftone palette must have 256 entries and be deletable.
TEST(FixedPalettes, EntriesAndFlags) {
  struct Case {
    const char* name;
    HPALETTE (*make)();
    std::vector<int> levels;
  } cases[] = {
      {"gray4", Gray4Palette, {0, 128, 192, 255}},
      {"black white", BlackWhitePalette, {0, 255}},
  };
  for (const Case& c : cases) {
    const HPALETTE pal = c.make();
    const auto e = PaletteEntries(pal);
    ASSERT_EQ(e.size(), c.levels.size()) << c.name;
    for (std::size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(RGB3(e[i].peRed, e[i].peGreen, e[i].peBlue), RGB3(c.levels[i], c.levels[i], c.levels[i])) << c.name;
      EXPECT_EQ(e[i].peFlags, PC_NOCOLLAPSE) << c.name;
    }
    DeleteObject(pal);
  }
  const HPALETTE grey = Gray256Palette();
  const auto g = PaletteEntries(grey);
  ASSERT_EQ(g.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(g[static_cast<std::size_t>(i)].peGreen, i);
  DeleteObject(grey);
  const HPALETTE half = ScreenHalftonePalette();
  EXPECT_EQ(GetPaletteEntryCount(half), 256);
  EXPECT_TRUE(DeleteObject(half));
}
