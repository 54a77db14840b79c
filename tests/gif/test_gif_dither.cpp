/*
 * Checks the dither engines against a slow reference error diffusion, then probes single engine
 * states. Kernels() holds each kernel's taps and divisor, Gradient builds RGB test pictures,
 * ReferenceDither diffuses undivided error over a serpentine walk, and EngineDither drives an
 * engine through its CurrentColumn cursor, calling EndRow after each row. The main test compares
 * both paths for every kernel, four lookups and three picture sizes; the rest pin carries,
 * rounding, clamping, mirrored taps, width one and skipped pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gif/gif_dither.h"
#include "gif/gif_quantizer.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

// dx runs along the row's walking direction, so ReferenceDither mirrors it on right-to-left rows;
// dy never points upward in any table.
struct Tap {
  int dx, dy, weight;
};
// divisor equals the sum of the tap weights, which KernelWeightsSumToTheDivisor checks.
struct Kernel {
  TDitherMode kind;
  const char* name;
  int divisor;
  std::vector<Tap> taps;
};

// The kernel tables as they are published: offsets along the row's direction, rows below.
const std::vector<Kernel>& Kernels() {
  // Built once on the first call and shared by every test.
  static const std::vector<Kernel> k = {
      {DitherFloydSteinberg, "Floyd-Steinberg", 16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}},
      {DitherStucki, "Stucki", 42,
       {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
        {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}}},
      {DitherSierra, "Sierra", 32,
       {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}},
      {DitherJarvisJudiceNinke, "Jarvis-Judice-Ninke", 48,
       {{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5}, {2, 1, 3},
        {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}}},
      {DitherStevensonArce, "Stevenson-Arce", 200,
       {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16}, {-2, 2, 12}, {0, 2, 26}, {2, 2, 12},
        {-3, 3, 5}, {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}}},
      {DitherBurkes, "Burkes", 32, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}},
  };
  return k;
}

// rgb holds width * height * 3 bytes.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgb;  // row by row, red green blue
};

// Needs width and height of at least 2, because the ramps divide by width - 1 and height - 1; for
// width 13, x = 6 gives red 127 and x = 12 gives 255.
Picture Gradient(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      p.rgb.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
      p.rgb.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
      // Blue depends on both coordinates, so no channel is constant along a row or column; x = 1,
      // y = 1 gives 36.
      p.rgb.push_back(static_cast<std::uint8_t>((x * 7 + y * 29) % 256));
    }
  return p;
}

// A deliberately plain error diffusion: one undivided accumulator per pixel and channel, the row
// direction alternating, every tap that lands inside the picture added.
std::vector<std::uint8_t> ReferenceDither(const Picture& p, const Kernel* kernel, TColorLookup& lookup) {
  // Weighted errors are summed here undivided and divided only when the pixel is read, so nothing
  // is lost to rounding along the way.
  std::vector<std::int64_t> acc(p.rgb.size(), 0);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    // Even rows go left to right and odd rows right to left.
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < p.width; ++i) {
      const int x = dir == 1 ? i : p.width - 1 - i;
      const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 3;
      int corrected[3];
      for (int c = 0; c < 3; ++c) {
        int v = p.rgb[at + c];
        if (kernel) {
          const std::int64_t a = acc[at + c];
          const std::int64_t half = kernel->divisor / 2;
          // Adding half the divisor and then truncating gives -20 over 16 as (-12) / 16 = 0, +20
          // as 28 / 16 = 1, and -24 as -16 / 16 = -1.
          const std::int64_t q = (a + half) / kernel->divisor;  // C++ division truncates toward zero
          // The clamped value is also the base of the error, so an overflow does not carry its
          // excess on.
          v = static_cast<int>(std::clamp<std::int64_t>(v + q, 0, 255));
        }
        corrected[c] = v;
      }
      std::uint8_t m[3];
      out[static_cast<std::size_t>(y) * p.width + x] =
          lookup.MapColor(static_cast<std::uint8_t>(corrected[0]), static_cast<std::uint8_t>(corrected[1]),
                          static_cast<std::uint8_t>(corrected[2]), m[0], m[1], m[2]);
      // With no kernel, as for DitherNearest, only the lookup runs, still in serpentine order.
      if (!kernel) continue;
      for (int c = 0; c < 3; ++c) {
        const int e = corrected[c] - m[c];
        for (const Tap& t : kernel->taps) {
          const int x2 = x + t.dx * dir, y2 = y + t.dy;
          // Taps beyond either side or below the last row are dropped; no tap points up, so y2
          // needs no lower bound.
          if (x2 < 0 || x2 >= p.width || y2 >= p.height) continue;
          acc[(static_cast<std::size_t>(y2) * p.width + x2) * 3 + c] += static_cast<std::int64_t>(t.weight) * e;
        }
      }
    }
  }
  return out;
}

// 0xEE fills the output so any pixel the engine never visits shows up as a mismatch; the inner
// loop ends when the cursor leaves [0, Span) and EndRow turns the direction.
std::vector<std::uint8_t> EngineDither(const Picture& p, TDitherMode kind, TColorLookup& lookup) {
  auto engine = CreateDitherEngine(kind, p.width, lookup);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height, 0xEE);
  for (int y = 0; y < p.height; ++y) {
    while (engine->CurrentColumn >= 0 && engine->CurrentColumn < engine->Span) {
      const int x = engine->CurrentColumn;
      const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 3;
      std::uint8_t m[3];
      out[static_cast<std::size_t>(y) * p.width + x] = engine->DitherPixel(p.rgb[at], p.rgb[at + 1], p.rgb[at + 2], m[0], m[1], m[2]);
    }
    engine->EndRow();
  }
  return out;
}

// Index 3 and above builds a TFastColorLookup from Gray4Palette; the palette handle is deleted
// straight after construction while the lookup is still used afterwards.
std::unique_ptr<TColorLookup> MakeLookup(int which) {
  switch (which) {
    case 0: return std::make_unique<TNetscapeColorLookup>();
    case 1: return std::make_unique<TMonochromeLookup>();
    case 2: return std::make_unique<TGrayScaleLookup>();
    default: {
      const HPALETTE pal = Gray4Palette();
      auto l = std::make_unique<TFastColorLookup>(pal);
      DeleteObject(pal);
      return l;
    }
  }
}

}  // namespace

// Each side gets its own lookup of the same kind; width 2 and height 3 make the wider kernels drop
// taps at the edges, since Stevenson-Arce reaches three columns either side and three rows down.
TEST(DitherEngines, EveryKindMatchesThePlainDiffusion) {
  const Picture sizes[] = {Gradient(13, 9), Gradient(2, 6), Gradient(40, 3)};
  for (const Picture& p : sizes)
    for (int lookupKind = 0; lookupKind < 4; ++lookupKind)
      for (const Kernel& k : Kernels()) {
        auto forEngine = MakeLookup(lookupKind);
        auto forReference = MakeLookup(lookupKind);
        EXPECT_EQ(EngineDither(p, k.kind, *forEngine), ReferenceDither(p, &k, *forReference))
            << k.name << " lookup " << lookupKind << " " << p.width << "x" << p.height;
      }
}

TEST(DitherEngines, KernelWeightsSumToTheDivisor) {
  for (const Kernel& k : Kernels()) {
    int sum = 0;
    for (const Tap& t : k.taps) sum += t.weight;
    EXPECT_EQ(sum, k.divisor) << k.name;
  }
}

TEST(DitherEngines, NearestIsTheLookupInSerpentineOrder) {
  const Picture p = Gradient(7, 4);
  TNetscapeColorLookup a, b;
  EXPECT_EQ(EngineDither(p, DitherNearest, a), ReferenceDither(p, nullptr, b));
  TDitherEngine engine(5, a);
  std::vector<int> columns;
  std::uint8_t m[3];
  for (int row = 0; row < 2; ++row) {
    while (engine.CurrentColumn >= 0 && engine.CurrentColumn < engine.Span) {
      columns.push_back(engine.CurrentColumn);
      engine.DitherPixel(1, 2, 3, m[0], m[1], m[2]);
    }
    engine.EndRow();
  }
  // Row 0 visits 0 to 4, and row 1 runs back from 4 to 0; after the second EndRow the step is +1
  // again from column 0.
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 3, 4, 4, 3, 2, 1, 0}));
  EXPECT_EQ(engine.Step, 1);
  EXPECT_EQ(engine.CurrentColumn, 0);
  // An unknown mode gives no engine.
  EXPECT_EQ(CreateDitherEngine(TDitherMode{7}, 5, a), nullptr);
}

TEST(DitherEngines, FloydSteinbergGreyOnBlackAndWhite) {
  // Pixel 0 maps to white (error -127); pixel 1 gets (-889 + 8) div 16 = -55 and becomes 73: black.
  TMonochromeLookup mono;
  TFloydSteinbergDitherer fs(4, mono);
  std::uint8_t m[3];
  EXPECT_EQ(fs.DitherPixel(128, 128, 128, m[0], m[1], m[2]), 1);
  // Carry holds the weight-7 share for the next pixel: 7 * (128 - 255) = -889.
  EXPECT_EQ(fs.Carry[0], -889);
  EXPECT_EQ(fs.DitherPixel(128, 128, 128, m[0], m[1], m[2]), 0);
  EXPECT_EQ(fs.PendingOne[0], 73);  // the error of the black pixel: 73 - 0
}

TEST(DitherEngines, RoundingTowardZeroAndClamping) {
  // An accumulated -20 over 16 changes nothing ((-20 + 8) div 16 = 0); +20 adds one.
  struct Case {
    std::int32_t accumulated;
    int source, expected;
  } cases[] = {{-20, 100, 100}, {20, 100, 101}, {-24, 100, 99}, {24, 100, 102}, {170 * 16, 100, 255}, {-200 * 16, 100, 0}};
  for (const Case& c : cases) {
    TGrayScaleLookup grey;
    TFloydSteinbergDitherer fs(3, grey);
    // The expected values show index 1 is read for column 0 of the current row.
    fs.ErrorRows[0][1] = c.accumulated;
    std::uint8_t m[3];
    const int got = fs.DitherPixel(static_cast<std::uint8_t>(c.source), 0, 0, m[0], m[1], m[2]);
    // The grey index of (v, 0, 0) is 77 * v >> 8, red's share of 256.
    EXPECT_EQ(got, (77 * c.expected) >> 8) << c.accumulated;
    // The error is measured from the clamped value: grey mapping of (v, 0, 0) is exact only for
    // the red share, so check the carry follows corrected - mapped.
    EXPECT_EQ(fs.Carry[0], 7 * (c.expected - m[0])) << c.accumulated;
  }
}

TEST(DitherEngines, StevensonArceSpreadsMirroredOnReturnRows) {
  // A palette whose only colour is black leaves an error equal to the corrected colour.
  const PALETTEENTRY black[1] = {};
  const HPALETTE pal = CreatePalette(black, 1);
  TFastColorLookup lookup(pal);
  DeleteObject(pal);
  TSteveArcheDitherer sa(10, lookup);
  std::uint8_t m[3];
  // Columns 0 to 3 are black already, so they leave no error behind.
  for (int i = 0; i < 4; ++i) sa.DitherPixel(0, 0, 0, m[0], m[1], m[2]);
  sa.DitherPixel(10, 0, 0, m[0], m[1], m[2]);  // column 4, left to right, error 10
  // M is the margin that the indexing below adds before column 0, matching the kernel's
  // three-column reach.
  const int M = 3;
  // Error 10 times the weights 32, 16, 12 and 5 of the taps (2,0), (3,1), (-3,1) and (3,3).
  EXPECT_EQ(sa.ErrorRows[0][4 + 2 + M], 320);
  EXPECT_EQ(sa.ErrorRows[3][4 + 3 + M], 160);
  EXPECT_EQ(sa.ErrorRows[3][4 - 3 + M], 120);
  EXPECT_EQ(sa.ErrorRows[9][4 + 3 + M], 50);

  TSteveArcheDitherer back(10, lookup);
  back.EndRow();  // now right to left from column 9
  // Five pixels take columns 9 down to 5, so the next one is column 4.
  for (int i = 0; i < 5; ++i) back.DitherPixel(0, 0, 0, m[0], m[1], m[2]);
  back.DitherPixel(10, 0, 0, m[0], m[1], m[2]);  // column 4, right to left
  // On a return row every dx is mirrored, so weight 32 lands two columns left and 16 and 12 swap
  // sides.
  EXPECT_EQ(back.ErrorRows[0][4 - 2 + M], 320);
  EXPECT_EQ(back.ErrorRows[3][4 - 3 + M], 160);
  EXPECT_EQ(back.ErrorRows[3][4 + 3 + M], 120);
}

// Gradient cannot build width 1, so the first column of a two-wide gradient is copied; every tap
// with a sideways offset then falls outside the picture.
TEST(DitherEngines, WidthOneStaysInColumnZero) {
  const Picture p = Gradient(2, 8);
  Picture narrow{1, p.height, {}};
  for (int y = 0; y < p.height; ++y)
    for (int c = 0; c < 3; ++c) narrow.rgb.push_back(p.rgb[static_cast<std::size_t>(y) * 6 + c]);
  for (const Kernel& k : Kernels()) {
    TMonochromeLookup a, b;
    EXPECT_EQ(EngineDither(narrow, k.kind, a), ReferenceDither(narrow, &k, b)) << k.name;
  }
}

TEST(DitherEngines, SkippedPixelKeepsTheDiffusionState) {
  TMonochromeLookup mono;
  TFloydSteinbergDitherer fs(4, mono);
  std::uint8_t m[3];
  fs.DitherPixel(128, 128, 128, m[0], m[1], m[2]);
  const auto carry = fs.Carry[0];
  const auto cursor = fs.ErrorCursors[0];
  // AdvanceColumn moves the cursor past a pixel without dithering it, leaving the carry and the
  // error cursor as they were.
  fs.AdvanceColumn();
  EXPECT_EQ(fs.CurrentColumn, 2);
  EXPECT_EQ(fs.Carry[0], carry);
  EXPECT_EQ(fs.ErrorCursors[0], cursor);
}
