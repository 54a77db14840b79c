/*
 * Checks the colour lookups that turn an RGB triple into a palette index plus the palette colour
 * at that index. The fast lookup is built from a palette handle and is probed with ordered steps,
 * because its answers depend on colours it was asked before. The formula lookups (web-safe, grey
 * and mono) have fixed sizes and are probed one colour at a time. Every probe goes through Map and
 * the common TColorLookup interface, so each case compares both the returned index and the colour
 * written back. The last check ties the web-safe formula to the palette that WebSafePalette
 * builds.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "gif/gif_lookups.h"
#include "gif/gif_support.h"

namespace {

using RGB3 = std::tuple<int, int, int>;

// What one MapColor call gives: the index it returns and the colour it writes through its
// out-parameters.
struct Answer {
  int index;
  RGB3 mapped;
};

// Narrows the int channels to bytes for MapColor, then packs the three written-back components
// into a tuple so they compare as one value.
Answer Map(TColorLookup& lookup, int r, int g, int b) {
  std::uint8_t mr, mg, mb;
  const int i = lookup.MapColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), mr, mg, mb);
  return {i, RGB3(mr, mg, mb)};
}

}  // namespace

TEST(ColorLookup, FastLookupNearestAndBucketCache) {
  // Each step asks the lookup in order; the cache makes later answers depend on earlier ones.
  struct Step {
    RGB3 colour;
    int index;
  };
  // Traced through the table: grey 100 lies 100 from black and 155 from white per channel, so it
  // gets index 0, and 200 gets white. (1,0,0) is 1 from both entries, and index 0 wins. In the
  // seed case, (15,15,15) and even (9,9,9), the exact colour of entry 5, both come back as entry
  // 3, so one answer holds for a whole bucket. With (40,50,60) at indexes 4 and 9, index 4 is
  // given. (46,46,46) is nearer entry 2 but keeps entry 1.
  struct Case {
    const char* name;
    std::vector<RGB3> palette;
    std::vector<Step> steps;
  } cases[] = {
      {"black white", {{0, 0, 0}, {255, 255, 255}}, {{{100, 100, 100}, 0}, {{103, 103, 103}, 0}, {{200, 200, 200}, 1}}},
      {"equal distance, lowest index", {{0, 0, 0}, {2, 0, 0}}, {{{1, 0, 0}, 0}}},
      {"seed answers the bucket", {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {8, 8, 8}, {200, 0, 0}, {9, 9, 9}},
       {{{15, 15, 15}, 3}, {{9, 9, 9}, 3}}},
      {"duplicate colours", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {40, 50, 60}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}, {40, 50, 60}},
       {{{40, 50, 60}, 4}, {{41, 51, 61}, 4}}},
      // The first search fixes the bucket for every later colour in it, even nearer to another entry.
      {"first search fixes the bucket", {{0, 0, 0}, {40, 40, 40}, {47, 47, 47}}, {{{41, 41, 41}, 1}, {{46, 46, 46}, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<PALETTEENTRY> e;
    for (auto [r, g, b] : c.palette)
      e.push_back(PALETTEENTRY{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0});
    const HPALETTE pal = CreatePalette(e);
    TFastColorLookup lookup(pal);
    EXPECT_TRUE(DeleteObject(pal));  // the lookup keeps its own copy of the colours
    // Duplicate colours still count, so the size equals the number of entries given.
    EXPECT_EQ(lookup.PaletteSize, static_cast<int>(c.palette.size())) << c.name;
    for (const Step& s : c.steps) {
      const auto [r, g, b] = s.colour;
      const Answer a = Map(lookup, r, g, b);
      EXPECT_EQ(a.index, s.index) << c.name << " " << r;
      EXPECT_EQ(a.mapped, c.palette[static_cast<std::size_t>(s.index)]) << c.name;
    }
  }
}

TEST(ColorLookup, FastLookupOverNoPaletteIsEmpty) {
  // A null palette handle gives an empty lookup.
  TFastColorLookup none(0);
  EXPECT_EQ(none.PaletteSize, 0);
  const HPALETTE big = WebSafePalette();
  TFastColorLookup web(big);
  EXPECT_EQ(web.PaletteSize, 216);
  DeleteObject(big);
}

TEST(ColorLookup, FormulaLookups) {
  // For web, the index is 36 × red level + 6 × green level + blue level, and each channel maps to
  // 51 × level. For example, (98,99,149) has levels 1, 2, 2, so 36+12+2 = 50 and (51,102,102). Per
  // the table, 47 still gives level 0 while 48 gives level 1. For grey, the index equals the grey
  // level written to all three channels. For mono, 127 everywhere gives black (index 0), and
  // raising red alone to 128 gives white (index 1).
  struct Case {
    const char* kind;
    RGB3 in;
    int index;
    RGB3 mapped;
  } cases[] = {
      {"web", {47, 48, 255}, 11, {0, 51, 255}}, {"web", {255, 255, 255}, 215, {255, 255, 255}},
      {"web", {0, 0, 0}, 0, {0, 0, 0}},         {"web", {98, 99, 149}, 36 + 12 + 2, {51, 102, 102}},
      {"web", {150, 200, 201}, 3 * 36 + 18 + 4, {153, 153, 204}}, {"web", {251, 252, 0}, 4 * 36 + 30, {204, 255, 0}},
      {"grey", {255, 0, 0}, 76, {76, 76, 76}},  {"grey", {0, 255, 0}, 149, {149, 149, 149}},
      {"grey", {0, 0, 255}, 28, {28, 28, 28}},  {"grey", {255, 255, 255}, 255, {255, 255, 255}},
      {"mono", {127, 127, 127}, 0, {0, 0, 0}},  {"mono", {128, 127, 127}, 1, {255, 255, 255}},
      {"mono", {0, 0, 0}, 0, {0, 0, 0}},        {"mono", {255, 255, 255}, 1, {255, 255, 255}},
  };
  TNetscapeColorLookup web;
  TGrayScaleLookup grey;
  TMonochromeLookup mono;
  EXPECT_EQ(web.PaletteSize, 216);
  EXPECT_EQ(grey.PaletteSize, 256);
  EXPECT_EQ(mono.PaletteSize, 2);
  for (const Case& c : cases) {
    // Picks the lookup by the first letter of kind; the casts give both arms of the conditional
    // the same base reference type.
    TColorLookup& lookup = c.kind[0] == 'w' ? static_cast<TColorLookup&>(web)
                           : c.kind[0] == 'g' ? static_cast<TColorLookup&>(grey)
                                              : static_cast<TColorLookup&>(mono);
    const auto [r, g, b] = c.in;
    const Answer a = Map(lookup, r, g, b);
    EXPECT_EQ(a.index, c.index) << c.kind << " " << r << "," << g << "," << b;
    EXPECT_EQ(a.mapped, c.mapped) << c.kind << " " << r << "," << g << "," << b;
  }
}

TEST(ColorLookup, WebSafeLevelsMatchThePalette) {
  // Every answer of the formula is the palette entry it names.
  const HPALETTE pal = WebSafePalette();
  const auto entries = PaletteEntries(pal);
  TNetscapeColorLookup web;
  // Channels v, 255 - v and v / 2 differ from each other and reach every level; a step of 3 gives
  // 86 colours from 0 to 255.
  for (int v = 0; v < 256; v += 3) {
    const Answer a = Map(web, v, 255 - v, v / 2);
    // The returned index is used straight into the 216 entries, so the formula's index order must
    // match the palette's entry order.
    const auto& e = entries[static_cast<std::size_t>(a.index)];
    EXPECT_EQ(a.mapped, RGB3(e.peRed, e.peGreen, e.peBlue)) << v;
  }
  DeleteObject(pal);
}
