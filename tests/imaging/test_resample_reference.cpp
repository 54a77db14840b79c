// The resampling filters against the same filters worked out in double precision, and the rows
// split over threads against one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/resample.h"
#include "imaging_test_support.h"

namespace {

double Kernel(TResampleFilter filter, double x) {
  x = std::fabs(x);
  if (filter == rfBSpline) {
    if (x < 1.0) return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
    if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
  }
  const auto sinc = [](double v) { return v == 0.0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
  return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// Weights of one axis: output coordinate i takes sum over j of weights[i][j] * source[j]. The
// kernel is centred on the output pixel's centre mapped into the source, widened by the shrink
// factor when shrinking, cut at its support, normalised to one, and the picture's edge pixels
// stand in for coordinates outside it.
std::vector<std::vector<double>> AxisWeights(int sourceSize, int destSize, TResampleFilter filter) {
  const double scale = double(destSize) / sourceSize;
  const double squeeze = std::min(scale, 1.0);
  const double width = (filter == rfBSpline ? 2.0 : 3.0) / squeeze;
  std::vector<std::vector<double>> out(destSize, std::vector<double>(sourceSize, 0.0));
  for (int i = 0; i < destSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    double total = 0.0;
    for (int j = int(std::ceil(centre - width)); j <= int(std::floor(centre + width)); ++j) {
      const double w = Kernel(filter, (j - centre) * squeeze);
      out[i][std::clamp(j, 0, sourceSize - 1)] += w;
      total += w;
    }
    for (double& w : out[i]) w /= total;
  }
  return out;
}

// The whole resample in doubles, clamped to the byte range but not rounded.
std::vector<double> ReferenceValues(const TBitmap& src, int dw, int dh, TResampleFilter filter) {
  const int sw = src.Width(), sh = src.Height();
  const auto across = AxisWeights(sw, dw, filter), down = AxisWeights(sh, dh, filter);
  std::vector<double> mid(static_cast<std::size_t>(sh) * dw * 3, 0.0);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* s = src.ScanLine(y);
    for (int x = 0; x < dw; ++x)
      for (int j = 0; j < sw; ++j)
        for (int c = 0; c < 3; ++c) mid[(std::size_t(y) * dw + x) * 3 + c] += across[x][j] * s[3 * j + c];
  }
  std::vector<double> out(static_cast<std::size_t>(dh) * dw * 3);
  for (int y = 0; y < dh; ++y)
    for (int i = 0; i < dw * 3; ++i) {
      double v = 0.0;
      for (int j = 0; j < sh; ++j) v += down[y][j] * mid[std::size_t(j) * dw * 3 + i];
      out[std::size_t(y) * dw * 3 + i] = std::clamp(v, 0.0, 255.0);
    }
  return out;
}

// The same, rounded once at the end.
std::vector<int> Reference(const TBitmap& src, int dw, int dh, TResampleFilter filter) {
  std::vector<int> out;
  for (double v : ReferenceValues(src, dw, dh, filter)) out.push_back(int(std::lround(v)));
  return out;
}

// Texture, noise and hard black-to-white edges, which make the Lanczos lobes overshoot.
void Busy(TBitmap& bitmap, int w, int h) {
  unsigned seed = 12345u + static_cast<unsigned>(w * 31 + h);
  Fill(bitmap, w, h, [&](int x, int y) {
    seed = seed * 1103515245u + 12345u;
    const int noise = static_cast<int>((seed >> 16) % 41) - 20;
    const int edge = (x / 5 + y / 3) % 2 ? 255 : 0;
    return Bgr{edge, std::clamp(128 + int(100 * std::sin(x * 0.7 + y * 0.3)) + noise, 0, 255), (x * 255) / std::max(w - 1, 1)};
  });
}

TEST(ResampleReference, FiltersStayWithinOneOfTheDoublePrecisionFilter) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{37, 23, 11, 7},  {37, 23, 100, 61}, {64, 48, 64, 48}, {1, 9, 5, 3},    {9, 1, 3, 5},
               {50, 40, 17, 90}, {3, 3, 1, 1},      {80, 60, 160, 120}, {120, 90, 40, 30}, {7, 200, 13, 9}};
  for (TResampleFilter filter : {rfBSpline, rfLanczos3})
    for (const Case& c : cases) {
      TBitmap src, dst;
      Busy(src, c.sw, c.sh);
      ResampleBitmap(src, dst, c.dw, c.dh, filter, 1);
      const std::vector<int> ref = Reference(src, c.dw, c.dh, filter);
      int worst = 0;
      for (int y = 0; y < c.dh; ++y) {
        const std::uint8_t* d = dst.ScanLine(y);
        for (int i = 0; i < c.dw * 3; ++i) worst = std::max(worst, std::abs(d[i] - ref[std::size_t(y) * c.dw * 3 + i]));
      }
      EXPECT_LE(worst, 1) << "filter " << filter << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
    }
}

TEST(ResampleReference, RoundingLeavesNoBiasInTheMeanOfAnyChannel) {
  // Flat pictures, gradients across, down and along the diagonal, and a texture, shrunk and
  // enlarged at the converter's sizes and others: the mean of each channel stays within 0.2 of the
  // unrounded filter's, which a resampler that truncates (about -0.5) or drifts in its weights
  // would not. (A picture whose filtered values all fall on halves would not do: rounding them
  // either way moves the mean by half a level.)
  struct Picture {
    const char* name;
    Bgr (*colour)(int x, int y, int w, int h);
  } pictures[] = {
      {"flat", [](int, int, int, int) { return Bgr{37, 128, 201}; }},
      {"flat dark", [](int, int, int, int) { return Bgr{1, 2, 3}; }},
      {"across", [](int x, int, int w, int) { return Bgr{255 * x / (w - 1), 255 - 255 * x / (w - 1), 100 + 50 * x / (w - 1)}; }},
      {"down", [](int, int y, int, int h) { return Bgr{40 + 60 * y / (h - 1), 255 * y / (h - 1), 7}; }},
      {"diagonal", [](int x, int y, int w, int h) { return Bgr{(x + y) * 255 / (w + h - 2), 128 + (x - y) % 64, 250 - (x * y) % 17}; }},
      {"texture", [](int x, int y, int, int) { return Bgr{(x * 37 + y * 11) % 256, 128 + (x * x + 3 * y) % 97, (x * y) % 251}; }},
  };
  struct Size {
    int sw, sh, dw, dh;
  } sizes[] = {{160, 90, 80, 45}, {128, 96, 37, 23}, {60, 40, 150, 95}, {33, 47, 33, 20}};
  for (TResampleFilter filter : {rfBSpline, rfLanczos3})
    for (const Picture& p : pictures)
      for (const Size& z : sizes) {
        TBitmap src, dst;
        Fill(src, z.sw, z.sh, [&](int x, int y) { return p.colour(x, y, z.sw, z.sh); });
        ResampleBitmap(src, dst, z.dw, z.dh, filter, 1);
        const std::vector<double> ref = ReferenceValues(src, z.dw, z.dh, filter);
        double ours[3] = {0, 0, 0}, exact[3] = {0, 0, 0};
        for (int y = 0; y < z.dh; ++y) {
          const std::uint8_t* d = dst.ScanLine(y);
          for (int i = 0; i < z.dw * 3; ++i) {
            ours[i % 3] += d[i];
            exact[i % 3] += ref[std::size_t(y) * z.dw * 3 + i];
          }
        }
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(ours[c] / (z.dw * z.dh), exact[c] / (z.dw * z.dh), 0.2)
              << p.name << " filter " << filter << " " << z.sw << "x" << z.sh << "->" << z.dw << "x" << z.dh << " channel "
              << c;
      }
}

TEST(ResampleReference, RowsSplitOverThreadsGiveTheSinglePicture) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{101, 77, 333, 257}, {1, 300, 1, 517}, {300, 1, 517, 1}, {257, 1, 1, 301},
               {1, 1, 1, 200},      {641, 479, 319, 239}, {99, 501, 1, 129}};
  for (TResampleFilter filter : {rfBSpline, rfLanczos3})
    for (const Case& c : cases) {
      TBitmap src, single;
      Busy(src, c.sw, c.sh);
      ResampleBitmap(src, single, c.dw, c.dh, filter, 1);
      for (int threads : {0, 2, 3, 5, 16}) {
        TBitmap split;
        ResampleBitmap(src, split, c.dw, c.dh, filter, threads);
        ASSERT_EQ(split.Width(), c.dw);
        ASSERT_EQ(split.Height(), c.dh);
        for (int y = 0; y < c.dh; ++y)
          ASSERT_EQ(std::memcmp(split.ScanLine(y), single.ScanLine(y), std::size_t(c.dw) * 3), 0)
              << "filter " << filter << " threads " << threads << " " << c.sw << "x" << c.sh << "->" << c.dw << "x"
              << c.dh << " row " << y;
      }
    }
}

TEST(ResampleReference, WideAndNarrowStepsGiveTheSamePicture) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{640, 360, 320, 180}, {641, 479, 319, 239}, {37, 23, 100, 61}, {1, 9, 5, 3},  {9, 1, 3, 5},
               {6, 4, 1, 1},        {2, 2, 3, 3},         {3, 5, 2, 7},      {16, 8, 7, 9}, {7, 200, 13, 9}};
  for (TResampleFilter filter : {rfBSpline, rfLanczos3})
    for (const Case& c : cases) {
      TBitmap src, wide, narrow;
      Busy(src, c.sw, c.sh);
      TResampler(TResampleSteps::Widest).Resample(src, wide, c.dw, c.dh, filter, 1);
      TResampler(TResampleSteps::Narrow).Resample(src, narrow, c.dw, c.dh, filter, 1);
      for (int y = 0; y < c.dh; ++y)
        ASSERT_EQ(std::memcmp(wide.ScanLine(y), narrow.ScanLine(y), std::size_t(c.dw) * 3), 0)
            << "filter " << filter << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " row " << y;
    }
}

TEST(ResampleReference, AResamplerKeptAcrossFramesGivesEachFrameItsOwnWeights) {
  // One object through changes of source size, output size and filter, some axes staying as they
  // were: every picture must be the one a fresh resample makes.
  struct Step {
    int sw, sh, dw, dh;
    TResampleFilter filter;
  } steps[] = {{64, 48, 32, 24, rfLanczos3}, {64, 48, 32, 24, rfLanczos3}, {64, 48, 32, 24, rfBSpline},
               {64, 40, 32, 24, rfBSpline},  {50, 40, 32, 24, rfBSpline},  {50, 40, 31, 24, rfBSpline},
               {50, 40, 31, 24, rfNone},     {50, 40, 31, 24, rfLanczos3}, {48, 64, 24, 32, rfLanczos3}};
  TResampler kept;
  for (const Step& s : steps) {
    TBitmap src, reused, fresh;
    Busy(src, s.sw, s.sh);
    kept.Resample(src, reused, s.dw, s.dh, s.filter, 1);
    ResampleBitmap(src, fresh, s.dw, s.dh, s.filter, 1);
    for (int y = 0; y < s.dh; ++y)
      ASSERT_EQ(std::memcmp(reused.ScanLine(y), fresh.ScanLine(y), std::size_t(s.dw) * 3), 0)
          << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh << " filter " << s.filter << " row " << y;
  }
}

TEST(ResampleReference, ResamplingIntoItsOwnSourceWorks) {
  TBitmap picture, copy, expected;
  Busy(picture, 45, 31);
  copy.Assign(&picture);
  ResampleBitmap(copy, expected, 90, 17, rfLanczos3, 1);
  ResampleBitmap(picture, picture, 90, 17, rfLanczos3, 1);
  ASSERT_EQ(picture.Width(), 90);
  for (int y = 0; y < 17; ++y) ASSERT_EQ(std::memcmp(picture.ScanLine(y), expected.ScanLine(y), 90 * 3), 0);
}

}  // namespace
