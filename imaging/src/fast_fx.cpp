/*
 * In-place effects on 24-bit DIBs, plus a greyscale conversion into a separate 8-bit DIB; each
 * raises for any other depth. The split blur and sharpen run one diagonal pass per distance from 1
 * to amount, reading the four pixels at that distance with coordinates held to the edges.
 */
#include "imaging/fast_fx.h"

#include <algorithm>
#include <random>

#include "gdi/exceptions.h"

namespace {

void Require24(const TFastDIB& dib) {
  if (dib.Bpp() != 24) throw EInvalidGraphicOperation("Effect needs a 24-bit DIB");
}

std::uint8_t Clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// One engine shared by every FxNoise call, so successive calls continue its sequence.
std::minstd_rand& NoiseSource() {
  // Any uniform source will do for grain; seeded once per program run.
  static std::minstd_rand source{std::random_device{}()};
  return source;
}

// One pass of a diagonal-neighbour filter at distance k, in place, storage order.
template <typename Combine>
void DiagonalPass(TFastDIB& dib, int k, Combine combine) {
  const int w = dib.Width(), h = dib.Height();
  for (int y = 0; y < h; ++y) {
    // Rows above y were already rewritten by this pass and rows below were not, so the result
    // follows the top-to-bottom order; near an edge the row is held, e.g. with k = 2 row 0 reads
    // row 0 as above.
    const std::uint8_t* above = dib.Row(std::max(0, y - k));
    const std::uint8_t* below = dib.Row(std::min(h - 1, y + k));
    std::uint8_t* row = dib.Row(y);
    for (int x = 0; x < w; ++x) {
      const int xl = 3 * std::max(0, x - k), xr = 3 * std::min(w - 1, x + k);
      for (int c = 0; c < 3; ++c) {
        const int sum = above[xl + c] + above[xr + c] + below[xl + c] + below[xr + c];
        row[3 * x + c] = combine(sum, row[3 * x + c]);
      }
    }
  }
}

}  // namespace

void FxChannelLevels(TFastDIB& dib, int redLevel, int greenLevel, int blueLevel) {
  Require24(dib);
  std::uint8_t tables[3][256];
  // Levels are in storage order, blue first; each value is shifted and held to 0..255, so a level
  // of -255 clears the channel.
  const int levels[3] = {blueLevel, greenLevel, redLevel};
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) tables[c][v] = Clamp255(v + levels[c]);
  for (int y = 0; y < dib.Height(); ++y) {
    std::uint8_t* p = dib.Row(y);
    for (int x = 0; x < dib.Width(); ++x, p += 3)
      for (int c = 0; c < 3; ++c) p[c] = tables[c][p[c]];
  }
}

void FxInvert(TFastDIB& dib) {
  Require24(dib);
  for (int y = 0; y < dib.Height(); ++y) {
    std::uint8_t* p = dib.Row(y);
    for (int i = 0; i < dib.Width() * 3; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
}

void FxNoise(TFastDIB& dib, int amount, bool mono) {
  Require24(dib);
  if (amount <= 0) return;
  std::uniform_int_distribution<int> below(0, amount - 1);
  auto& source = NoiseSource();
  const int half = amount / 2;
  for (int y = 0; y < dib.Height(); ++y) {
    std::uint8_t* p = dib.Row(y);
    for (int x = 0; x < dib.Width(); ++x, p += 3) {
      // With amount 50 the offset d lies in -25..24; in colour mode only the first stored channel
      // uses d and the other two draw their own.
      const int d = below(source) - half;
      for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + (mono || c == 0 ? d : below(source) - half));
    }
  }
}

void FxGrayscale(const TFastDIB& source, TFastDIB& dest) {
  Require24(source);
  DibSetSize(dest, source.Width(), source.Height(), 8);
  for (int i = 0; i < 256; ++i) {
    // Entries 1..254 are one step darker than their index, while 0 and 255 stay black and white.
    const std::uint8_t g = static_cast<std::uint8_t>(i == 0 ? 0 : i == 255 ? 255 : i - 1);
    dest.Colors[static_cast<std::size_t>(i)] = RGBQUAD{g, g, g, 0};
  }
  // 22102 / 65536 is a little under a third: 255 gives 85, so white's three thirds sum to index
  // 255.
  const auto third = [](int v) { return (v * 22102) >> 16; };
  for (int y = 0; y < source.Height(); ++y) {
    const std::uint8_t* s = source.Row(y);
    std::uint8_t* d = dest.Row(y);
    for (int x = 0; x < source.Width(); ++x, s += 3)
      d[x] = static_cast<std::uint8_t>(third(s[0]) + third(s[1]) + third(s[2]));
  }
}

void FxEmboss(TFastDIB& dib) {
  Require24(dib);
  const int w = dib.Width();
  for (int y = 0; y < dib.Height(); ++y) {
    std::uint8_t* p = dib.Row(y);
    // Each byte is combined with the same channel one pixel to the right, still unchanged; a flat
    // area gives (v + 255 - v) >> 1 = 127, the value the last pixel is set to.
    for (int i = 0; i + 3 < w * 3; ++i) p[i] = static_cast<std::uint8_t>((p[i + 3] + 255 - p[i]) >> 1);
    if (w > 0) p[3 * (w - 1)] = p[3 * (w - 1) + 1] = p[3 * (w - 1) + 2] = 127;
  }
}

void FxSplitBlur(TFastDIB& dib, int amount) {
  Require24(dib);
  if (dib.Empty()) return;
  for (int k = 1; k <= amount; ++k)
    DiagonalPass(dib, k, [](int sum, int) { return static_cast<std::uint8_t>(sum >> 2); });
}

void FxSplitSharpen(TFastDIB& dib, int amount) {
  Require24(dib);
  if (dib.Empty()) return;
  // This is (10v - sum) / 6: a flat area stays the same, and v = 100 among four neighbours of 80
  // gives (1000 - 320) / 6 = 113.
  for (int k = 1; k <= amount; ++k)
    DiagonalPass(dib, k, [](int sum, int v) { return Clamp255((sum - 10 * v) / -6); });
}
