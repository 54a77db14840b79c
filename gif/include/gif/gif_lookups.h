#pragma once
// Colour lookups: one true colour to the index and colour of a palette entry. A general lookup with
// a cache of earlier answers, and three formula lookups for the fixed palettes (web-safe, 256 greys,
// black and white) that must be used with those palettes.
#include <cstdint>
#include <vector>

#include "gdi/palette.h"

class TColorLookup {
public:
  explicit TColorLookup(HPALETTE) {}
  virtual ~TColorLookup() = default;
  TColorLookup(const TColorLookup&) = delete;
  TColorLookup& operator=(const TColorLookup&) = delete;

  virtual std::uint8_t MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                                std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) = 0;

  std::int32_t PaletteSize = 0;
};

// Any palette of up to 256 entries. Each 8 x 8 x 8 bucket of colours is answered by the first
// search made for it (or by the lowest entry whose own colour lies in it), so answers depend on the
// order in which colours are asked for.
class TFastColorLookup : public TColorLookup {
public:
  explicit TFastColorLookup(HPALETTE palette);
  std::uint8_t MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                        std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;

  static int BucketOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (red >> 3) + (green >> 3) * 32 + (blue >> 3) * 1024;
  }

  std::vector<PALETTEENTRY> EntryTable;   // 256 entries, the first PaletteSize filled
  std::vector<std::int16_t> BucketCache;  // 32768 buckets, -1 when not yet answered

private:
  // The entries' red, green and blue as three rows of 256 for the search, entries past
  // PaletteSize far away from every colour.
  std::vector<std::int16_t> SearchRows;
};

// The 216-colour web-safe palette: levels (c + 3) div 51.
class TNetscapeColorLookup : public TColorLookup {
public:
  explicit TNetscapeColorLookup(HPALETTE palette = 0);
  std::uint8_t MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                        std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
};

// 256 greys: (77 R + 150 G + 29 B) shr 8.
class TGrayScaleLookup : public TColorLookup {
public:
  explicit TGrayScaleLookup(HPALETTE palette = 0);
  std::uint8_t MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                        std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
};

// Black (index 0) when 77 R + 150 G + 29 B <= 32512, else white (index 1).
class TMonochromeLookup : public TColorLookup {
public:
  static constexpr int Threshold = 32512;
  explicit TMonochromeLookup(HPALETTE palette = 0);
  std::uint8_t MapColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                        std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
};
