#include "gif/gif_lookups.h"

#include <cstdlib>

// --- TFastColorLookup --------------------------------------------------------------------------

TFastColorLookup::TFastColorLookup(HPALETTE palette)
    : TColorLookup(palette), EntryTable(256), BucketCache(32768, -1) {
  PaletteSize = palette ? GetPaletteEntries(palette, 0, 256, EntryTable.data()) : 0;
  // Seed each bucket with the lowest entry whose own colour falls into it.
  for (int i = 0; i < PaletteSize; ++i) {
    const PALETTEENTRY& e = EntryTable[static_cast<std::size_t>(i)];
    std::int16_t& slot = BucketCache[static_cast<std::size_t>(BucketOf(e.peRed, e.peGreen, e.peBlue))];
    if (slot == -1) slot = static_cast<std::int16_t>(i);
  }
}

std::uint8_t TFastColorLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  std::int16_t& slot = BucketCache[static_cast<std::size_t>(BucketOf(red, green, blue))];
  int index = slot;
  if (index == -1) {
    int best = 0x30000;
    index = 0;
    for (int i = 0; i < PaletteSize; ++i) {
      const PALETTEENTRY& e = EntryTable[static_cast<std::size_t>(i)];
      const int d = std::abs(red - e.peRed) + std::abs(green - e.peGreen) + std::abs(blue - e.peBlue);
      if (d < best) {
        best = d;
        index = i;
      }
    }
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
  const auto g = static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
  mappedRed = mappedGreen = mappedBlue = g;
  return g;
}

TMonochromeLookup::TMonochromeLookup(HPALETTE palette) : TColorLookup(palette) { PaletteSize = 2; }

std::uint8_t TMonochromeLookup::MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                         std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  if (77 * red + 150 * green + 29 * blue <= Threshold) {
    mappedRed = mappedGreen = mappedBlue = 0;
    return 0;
  }
  mappedRed = mappedGreen = mappedBlue = 255;
  return 1;
}
