// Resampling of the work image under the three filters.
#include <gtest/gtest.h>

#include "imaging/image_view.h"
#include "imaging/resample.h"
#include "imaging_test_support.h"

namespace {

// Every filter-independent test runs under each of these three filters.
const TResampleFilter kFilters[] = {rfNone, rfBSpline, rfLanczos3};

// Weights that sum to one keep a flat colour flat. The cases cover shrinking, enlarging, 1 x 1 to
// 4 x 4, equal size, and one axis shrinking while the other grows.
TEST(ResampleImage, ConstantPictureStaysConstantUnderEveryFilter) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{7, 5, 3, 2}, {7, 5, 20, 13}, {1, 1, 4, 4}, {5, 5, 5, 5}, {64, 48, 5, 61}, {3, 40, 1, 1}};
  for (TResampleFilter filter : kFilters)
    for (const Case& c : cases)
      for (const Bgr colour : {Bgr{0, 0, 0}, Bgr{255, 255, 255}, Bgr{3, 130, 251}}) {
        TBitmap src, dst;
        Fill(src, c.sw, c.sh, [&](int, int) { return colour; });
        ResampleBitmap(src, dst, c.dw, c.dh, filter);
        ASSERT_EQ(dst.Width(), c.dw);
        ASSERT_EQ(dst.Height(), c.dh);
        // The result is always 24-bit, whatever filter and size are used.
        ASSERT_EQ(dst.PixelFormat(), pf24bit);
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw; ++x)
            ASSERT_EQ(PixelAt(dst, x, y), colour) << "filter " << filter << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
      }
}

// This goes through the view's processor rather than `ResampleBitmap`. At an unchanged size,
// nearest-neighbour must reproduce every pixel.
TEST(ResampleImage, NearestAtTheSameSizeIsAnExactCopy) {
  TImageEnView view;
  Fill(view.IOBitmap(), 13, 9, [](int x, int y) { return Bgr{(x * 37 + y * 11) & 255, (x * y * 5) & 255, (200 - 7 * x) & 255}; });
  TBitmap before;
  before.Assign(&view.IOBitmap());
  GetViewProc(view).ResampleImage(13, 9, rfNone);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(PixelAt(view.IOBitmap(), x, y), PixelAt(before, x, y));
}

// Halving 4 x 2 picks source columns 1 and 3 (red 50 and 150) and source row 1 (green 100).
TEST(ResampleImage, NearestPicksThePixelUnderEachCentre) {
  TBitmap src, dst;
  Fill(src, 4, 2, [](int x, int y) { return Bgr{x * 50, y * 100, 0}; });
  ResampleBitmap(src, dst, 2, 1, rfNone);
  EXPECT_EQ(PixelAt(dst, 0, 0), (Bgr{50, 100, 0}));
  EXPECT_EQ(PixelAt(dst, 1, 0), (Bgr{150, 100, 0}));
}

// The limits of 40 and 215 leave room for the filters' blur and ringing while still catching a
// picture flipped on either axis.
TEST(ResampleImage, FiltersFollowAnEdgeTheRightWayRound) {
  // A picture dark on the left and at the top must stay so after up- and downscaling.
  for (TResampleFilter filter : {rfBSpline, rfLanczos3}) {
    TBitmap src, dst;
    Fill(src, 16, 12, [](int x, int y) { return Bgr{x < 8 ? 0 : 255, y < 6 ? 0 : 255, 128}; });
    for (auto [w, h] : {std::pair{40, 30}, std::pair{6, 5}}) {
      ResampleBitmap(src, dst, w, h, filter);
      EXPECT_LT(PixelAt(dst, 0, h / 2).r, 40) << filter;
      EXPECT_GT(PixelAt(dst, w - 1, h / 2).r, 215) << filter;
      EXPECT_LT(PixelAt(dst, w / 2, 0).g, 40) << filter;
      EXPECT_GT(PixelAt(dst, w / 2, h - 1).g, 215) << filter;
    }
  }
}

// Resampling an empty view, or asking for a zero width, must give an empty picture rather than an
// error.
TEST(ResampleImage, EmptyPicturesAndSizesGiveAnEmptyPicture) {
  TImageEnView view;
  GetViewProc(view).ResampleImage(320, 240, rfLanczos3);
  EXPECT_TRUE(view.IOBitmap().Empty());
  TBitmap src, dst;
  Fill(src, 4, 4, [](int, int) { return Bgr{1, 2, 3}; });
  ResampleBitmap(src, dst, 0, 10, rfBSpline);
  EXPECT_TRUE(dst.Empty());
}

// In the 1-bit source, index 0 reads as black and index 1 as white. Columns 3 to 5 are set to 1,
// so after doubling the left stays black and the bottom-right is white.
TEST(ResampleImage, PaletteSourcesAreResampledInTrueColour) {
  TBitmap src(6, 4, pf1bit), dst;
  for (int x = 3; x < 6; ++x)
    for (int y = 0; y < 4; ++y) src.SetPixelValue(x, y, 1);
  ResampleBitmap(src, dst, 12, 8, rfNone);
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  EXPECT_EQ(PixelAt(dst, 0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(dst, 11, 7), (Bgr{255, 255, 255}));
}

}  // namespace
