// The fast DIB effects and the bilinear resize: formulas on small hand-computed fixtures, and the
// storage order (bottom row first) that the in-place filters and the resize depend on.
#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/fast_dib.h"
#include "imaging/fast_fx.h"
#include "imaging/fast_size.h"
#include "imaging_test_support.h"

namespace {

// A one-column picture of grey values given top to bottom, loaded into a DIB.
void LoadColumn(TFastDIB& dib, std::initializer_list<int> topToBottom) {
  TBitmap bitmap;
  const std::vector<int> v(topToBottom);
  Fill(bitmap, 1, static_cast<int>(v.size()), [&](int, int y) { return Bgr{v[y], v[y], v[y]}; });
  DibLoadFromBitmap(dib, bitmap);
}

// The DIB drawn into a bitmap, read back as grey values of column x, top to bottom.
std::vector<int> ColumnOf(const TFastDIB& dib, int x = 0) {
  TBitmap out(dib.Width(), dib.Height(), pf24bit);
  DibDraw(dib, out, 0, 0);
  std::vector<int> v;
  for (int y = 0; y < out.Height(); ++y) v.push_back(PixelAt(out, x, y).g);
  return v;
}

TEST(FastDIB, RowsAreStoredBottomFirstAndDrawBackUnchanged) {
  TBitmap bitmap;
  Fill(bitmap, 3, 2, [](int x, int y) { return Bgr{10 * x + 100 * y, 1, 2}; });
  TFastDIB dib;
  DibLoadFromBitmap(dib, bitmap);
  ASSERT_EQ(dib.Bpp(), 24);
  EXPECT_EQ(dib.Row(0)[3 * 2 + 2], 120);  // storage row 0 is the picture's bottom row
  EXPECT_EQ(dib.Row(1)[3 * 2 + 2], 20);
  TBitmap back(3, 2, pf24bit);
  DibDraw(dib, back, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(back, x, y), PixelAt(bitmap, x, y));
}

TEST(FastFX, SplitBlurWorksInPlaceBottomRowFirst) {
  // Worked by hand: the three passes k = 1, 2, 3 each read rows already blurred in that pass.
  struct Case {
    std::initializer_list<int> input, expected;  // top to bottom
  } cases[] = {
      {{200, 0}, {134, 131}},
      {{0, 200}, {65, 68}},
  };
  for (const Case& c : cases) {
    TFastDIB dib;
    LoadColumn(dib, c.input);
    FxSplitBlur(dib, 3);
    EXPECT_EQ(ColumnOf(dib), std::vector<int>(c.expected));
  }
}

TEST(FastFX, SplitSharpenWorksInPlaceBottomRowFirst) {
  struct Case {
    std::initializer_list<int> input, expected;  // top to bottom
  } cases[] = {
      {{120, 60}, {146, 40}},  // bottom: (2*60 + 2*120 - 600) / -6 = 40; top then sees 40 below it
      {{60, 120}, {33, 140}},
      {{77, 77}, {77, 77}},    // flat areas stay flat
  };
  for (const Case& c : cases) {
    TFastDIB dib;
    LoadColumn(dib, c.input);
    FxSplitSharpen(dib, 1);
    EXPECT_EQ(ColumnOf(dib), std::vector<int>(c.expected));
  }
}

TEST(FastSize, BilinearResizeCountsRowsFromTheBottom) {
  // Three rows into two: ystep is one row, so the destination takes the bottom and middle rows and
  // the top row is not reached.
  TFastDIB src, dst;
  LoadColumn(src, {30, 60, 90});
  DibSetSize(dst, 1, 2, 24);
  DibResizeBilinear(src, dst);
  EXPECT_EQ(ColumnOf(dst), (std::vector<int>{60, 90}));
}

TEST(FastSize, BilinearWeightsUseSixtyFourBitProducts) {
  // Two pixels into three: the column fraction 43690 times the row weight 65536 overflows 32 bits.
  TBitmap bitmap;
  Fill(bitmap, 2, 1, [](int x, int) { return Bgr{x ? 255 : 0, 0, 0}; });
  TFastDIB src, dst;
  DibLoadFromBitmap(src, bitmap);
  DibSetSize(dst, 3, 1, 24);
  DibResizeBilinear(src, dst);
  TBitmap out(3, 1, pf24bit);
  DibDraw(dst, out, 0, 0);
  EXPECT_EQ(PixelAt(out, 0, 0).r, 0);
  EXPECT_EQ(PixelAt(out, 1, 0).r, 84);
  EXPECT_EQ(PixelAt(out, 2, 0).r, 169);
}

TEST(FastSize, OnePixelSourcesStayInThePicture) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{1, 1, 4, 3}, {1, 5, 3, 2}, {5, 1, 2, 3}, {2, 2, 1, 1}};
  for (const Case& c : cases) {
    TBitmap bitmap;
    Fill(bitmap, c.sw, c.sh, [](int, int) { return Bgr{255, 128, 7}; });
    TFastDIB src, dst;
    DibLoadFromBitmap(src, bitmap);
    DibSetSize(dst, c.dw, c.dh, 24);
    DibResizeBilinear(src, dst);
    TBitmap out(c.dw, c.dh, pf24bit);
    DibDraw(dst, out, 0, 0);
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) EXPECT_EQ(PixelAt(out, x, y), (Bgr{255, 128, 7})) << c.sw << "x" << c.sh;
  }
}

TEST(FastFX, EmbossTakesTheRightNeighbourBeforeItChanges) {
  TBitmap bitmap;
  const int row[] = {10, 50, 200};
  Fill(bitmap, 3, 1, [&](int x, int) { return Bgr{row[x], row[x], row[x]}; });
  TFastDIB dib;
  DibLoadFromBitmap(dib, bitmap);
  FxEmboss(dib);
  TBitmap out(3, 1, pf24bit);
  DibDraw(dib, out, 0, 0);
  EXPECT_EQ(PixelAt(out, 0, 0).g, (50 + 255 - 10) >> 1);
  EXPECT_EQ(PixelAt(out, 1, 0).g, (200 + 255 - 50) >> 1);
  EXPECT_EQ(PixelAt(out, 2, 0).g, 127);
}

TEST(FastFX, GrayscaleIndexesAShiftedGreyRamp) {
  struct Case {
    Bgr in;
    int index, grey;
  } cases[] = {
      {{128, 128, 128}, 129, 128},
      {{200, 100, 50}, 116, 115},
      {{0, 0, 0}, 0, 0},
      {{255, 255, 255}, 255, 255},
  };
  for (const Case& c : cases) {
    TBitmap bitmap;
    Fill(bitmap, 2, 2, [&](int, int) { return c.in; });
    TFastDIB colour, grey;
    DibLoadFromBitmap(colour, bitmap);
    FxGrayscale(colour, grey);
    ASSERT_EQ(grey.Bpp(), 8);
    EXPECT_EQ(grey.Row(0)[0], c.index) << c.in;
    TBitmap out(2, 2, pf24bit);
    DibDraw(grey, out, 0, 0);
    EXPECT_EQ(PixelAt(out, 1, 1), (Bgr{c.grey, c.grey, c.grey})) << c.in;
  }
}

TEST(FastFX, MonoNoiseAddsOneOffsetPerPixelWithinRange) {
  struct Case {
    int level;
  } cases[] = {{100}, {10}, {245}};
  for (const Case& c : cases) {
    TBitmap bitmap;
    Fill(bitmap, 64, 64, [&](int, int) { return Bgr{c.level, c.level, c.level}; });
    TFastDIB dib;
    DibLoadFromBitmap(dib, bitmap);
    FxNoise(dib, 50, true);
    TBitmap out(64, 64, pf24bit);
    DibDraw(dib, out, 0, 0);
    int lo = 255, hi = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const Bgr p = PixelAt(out, x, y);
        ASSERT_EQ(p.r, p.g);
        ASSERT_EQ(p.g, p.b);
        lo = std::min(lo, p.r);
        hi = std::max(hi, p.r);
      }
    EXPECT_EQ(lo, std::max(0, c.level - 25)) << c.level;
    EXPECT_EQ(hi, std::min(255, c.level + 24)) << c.level;
  }
}

}  // namespace
