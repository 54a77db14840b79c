/*
 * Maps a colour to a palette index by four strategies behind one MapColor interface; each returns
 * the index and writes the chosen colour into the three out-parameters. TFastColorLookup searches
 * a real palette with eight-lane vector arithmetic and remembers one result per bucket of colours.
 * The netscape, grey and monochrome lookups compute the index from a formula and only pass the
 * palette handle on to the base.
 */
#include "gif/gif_lookups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// --- TFastColorLookup --------------------------------------------------------------------------

namespace {

// Far enough from every colour that three distances of it still fit 16 bits.
constexpr std::int16_t kFarAway = 9000;

// A GCC vector of eight 16-bit lanes. Arithmetic, comparison and ?: act lane by lane, and a
// comparison gives -1 in true lanes and 0 elsewhere.
typedef std::int16_t Short8 __attribute__((vector_size(16)));

// memcpy reads eight shorts from any address, where dereferencing a vector pointer would require
// 16-byte alignment.
inline Short8 Load8(const std::int16_t* p) {
  Short8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline Short8 Abs8(Short8 v) { return v < 0 ? -v : v; }
inline Short8 Splat8(int v) {
  const auto s = static_cast<std::int16_t>(v);
  return Short8{s, s, s, s, s, s, s, s};
}

// The entry with the smallest sum of absolute component differences, the lowest index among equal
// ones: all 256 distances eight at a time, their minimum, then the first entry that has it.
int NearestEntry(const std::int16_t* rows, int red, int green, int blue) {
  const Short8 r = Splat8(red), g = Splat8(green), b = Splat8(blue);
  Short8 distances[32];
  Short8 least = Splat8(0x7FFF);
  for (int k = 0; k < 32; ++k) {
    // Reds sit at 0–255, greens at 256–511 and blues at 512–767, so chunk k covers entries 8k to
    // 8k+7. With entries (0,0,0) and (255,255,255), the colour (200,10,10) is 220 from the first
    // and 545 from the second, so entry 0 wins.
    const Short8 d = Abs8(Load8(rows + 8 * k) - r) + Abs8(Load8(rows + 256 + 8 * k) - g) + Abs8(Load8(rows + 512 + 8 * k) - b);
    distances[k] = d;
    least = d < least ? d : least;
  }
  // After the loop each lane holds the least distance it saw; folding the eight lanes gives the
  // overall least.
  std::int16_t best = least[0];
  for (int lane = 1; lane < 8; ++lane) best = std::min(best, least[lane]);
  for (int k = 0; k < 32; ++k) {
    const Short8 hit = distances[k] == best;
    for (int lane = 0; lane < 8; ++lane)
      if (hit[lane]) return 8 * k + lane;
  }
  return 0;
}

}  // namespace

// EntryTable holds the palette's entries; BucketCache holds one entry index per bucket, -1 while
// unknown; SearchRows holds the component rows that NearestEntry reads.
TFastColorLookup::TFastColorLookup(HPALETTE palette)
    : TColorLookup(palette), EntryTable(256), BucketCache(32768, -1) {
  // A null palette leaves the size at 0, so no bucket is seeded and every row keeps kFarAway.
  PaletteSize = palette ? GetPaletteEntries(palette, 0, 256, EntryTable.data()) : 0;
  // Seed each bucket with the lowest entry whose own colour falls into it.
  for (int i = 0; i < PaletteSize; ++i) {
    const PALETTEENTRY& e = EntryTable[static_cast<std::size_t>(i)];
    std::int16_t& slot = BucketCache[static_cast<std::size_t>(BucketOf(e.peRed, e.peGreen, e.peBlue))];
    if (slot == -1) slot = static_cast<std::int16_t>(i);
  }
  // Rows past PaletteSize keep kFarAway. A real entry is at most 765 away from any colour, and an
  // unused one is at least 3·(9000−255) away, so an unused entry never wins while the palette has
  // a real one.
  SearchRows.assign(3 * 256, kFarAway);
  for (int i = 0; i < PaletteSize; ++i) {
    const PALETTEENTRY& e = EntryTable[static_cast<std::size_t>(i)];
    SearchRows[static_cast<std::size_t>(i)] = e.peRed;
    SearchRows[static_cast<std::size_t>(256 + i)] = e.peGreen;
    SearchRows[static_cast<std::size_t>(512 + i)] = e.peBlue;
  }
}

std::uint8_t TFastColorLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  // A seeded or already computed bucket answers at once. Every colour in a bucket therefore maps
  // to the same entry, which is nearest only for the colour that filled the bucket.
  std::int16_t& slot = BucketCache[static_cast<std::size_t>(BucketOf(red, green, blue))];
  int index = slot;
  if (index == -1) {
    index = NearestEntry(SearchRows.data(), red, green, blue);
    slot = static_cast<std::int16_t>(index);
  }
  const PALETTEENTRY& e = EntryTable[static_cast<std::size_t>(index)];
  mappedRed = e.peRed;
  mappedGreen = e.peGreen;
  mappedBlue = e.peBlue;
  return static_cast<std::uint8_t>(index);
}

// --- formula lookups ---------------------------------------------------------------------------

TNetscapeColorLookup::TNetscapeColorLookup(HPALETTE palette) : TColorLookup(palette) { PaletteSize = 216; }

// Each component has six levels, multiples of 51, and the index is r·36 + g·6 + b: (255,255,255)
// gives 215, and (102,0,51) gives 2·36 + 1 = 73.
std::uint8_t TNetscapeColorLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                            std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  // Not the nearest level: (c + 3) div 51 puts 48 already on level 1.
  const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
  mappedRed = static_cast<std::uint8_t>(r * 51);
  mappedGreen = static_cast<std::uint8_t>(g * 51);
  mappedBlue = static_cast<std::uint8_t>(b * 51);
  return static_cast<std::uint8_t>(r * 36 + g * 6 + b);
}

TGrayScaleLookup::TGrayScaleLookup(HPALETTE palette) : TColorLookup(palette) { PaletteSize = 256; }

std::uint8_t TGrayScaleLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  // The weights sum to 256, so the shift divides by 256: white gives 65280 >> 8 = 255, and black
  // gives 0.
  const auto g = static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
  mappedRed = mappedGreen = mappedBlue = g;
  return g;
}

TMonochromeLookup::TMonochromeLookup(HPALETTE palette) : TColorLookup(palette) { PaletteSize = 2; }

std::uint8_t TMonochromeLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                         std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  // Threshold is compared with the unshifted weighted sum, which ranges from 0 to 65280. At or
  // below it the colour maps to black, index 0; above it, to white, index 1.
  if (77 * red + 150 * green + 29 * blue <= Threshold) {
    mappedRed = mappedGreen = mappedBlue = 0;
    return 0;
  }
  mappedRed = mappedGreen = mappedBlue = 255;
  return 1;
}
