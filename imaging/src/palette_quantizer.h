#pragma once
// The imaging layer's one way to a palette: the exact colours of pictures that have few enough of
// them, and otherwise libimagequant's palette and its dithered remap, for one picture or for many
// sharing one palette.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gdi/bitmap.h"

namespace palette {

// The colours of 24-bit pictures in order of first appearance, as long as there are at most
// `limit` of them.
class TExactColors {
public:
  explicit TExactColors(std::size_t limit);
  // Adds the picture's colours; false once the pictures have more than limit colours (the palette
  // is then of no use). indices, when given, receives each pixel's index, rows top to bottom.
  bool Add(const TBitmap& picture, std::uint8_t* indices = nullptr);
  const std::vector<RGBQUAD>& Colors() const { return colors_; }

  static std::uint32_t Packed(const std::uint8_t* bgr) {
    return static_cast<std::uint32_t>(bgr[0]) | (static_cast<std::uint32_t>(bgr[1]) << 8) |
           (static_cast<std::uint32_t>(bgr[2]) << 16);
  }

private:
  std::size_t limit_;
  std::unordered_map<std::uint32_t, std::uint8_t> index_;
  std::vector<RGBQUAD> colors_;
};

// libimagequant: a palette of at most `colors` entries and the remap of pictures to it, dithered.
// Raises EOutOfResources, EOutOfMemory or EInvalidGraphicOperation when the quantiser fails. It
// works on the caller's thread alone and starts no other.
class TQuantizer {
public:
  explicit TQuantizer(int colors);
  ~TQuantizer();
  TQuantizer(const TQuantizer&) = delete;
  TQuantizer& operator=(const TQuantizer&) = delete;

  // One picture: its palette, and its pixels' indices (one per pixel, rows top to bottom).
  std::vector<RGBQUAD> QuantizeAndRemap(const TBitmap& picture, std::uint8_t* indices);
  // Many pictures of one size: each is added, then one palette is made for all, then each is
  // remapped to it.
  void Add(const TBitmap& picture);
  std::vector<RGBQUAD> Quantize();
  void Remap(const TBitmap& picture, std::uint8_t* indices);

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace palette
