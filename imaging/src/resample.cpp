#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/color_ops.h"

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

double BSpline(double x) {
  x = std::fabs(x);
  if (x < 1.0) return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
  if (x < 2.0) {
    const double t = 2.0 - x;
    return t * t * t / 6.0;
  }
  return 0.0;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double Lanczos3(double x) {
  x = std::fabs(x);
  return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

// The source pixels (clamped to the picture) and integer weights behind one output coordinate.
struct Contribution {
  int first = 0;
  std::vector<int> weights;  // sum exactly kWeightOne
  std::vector<int> index;    // source coordinate of each weight, clamped to the picture
};

std::vector<Contribution> Contributions(int sourceSize, int destSize, TResampleFilter filter) {
  const double scale = static_cast<double>(destSize) / sourceSize;
  const double support = filter == rfBSpline ? 2.0 : 3.0;
  const auto kernel = filter == rfBSpline ? BSpline : Lanczos3;
  // Shrinking widens the kernel so that every source pixel contributes.
  const double squeeze = std::min(scale, 1.0);
  const double width = support / squeeze;
  std::vector<Contribution> out(static_cast<std::size_t>(destSize));
  std::vector<double> raw;
  for (int i = 0; i < destSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - width));
    const int hi = static_cast<int>(std::floor(centre + width));
    raw.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    double total = 0.0;
    for (int j = lo; j <= hi; ++j) total += raw[static_cast<std::size_t>(j - lo)] = kernel((j - centre) * squeeze);
    Contribution& c = out[static_cast<std::size_t>(i)];
    c.first = lo;
    c.weights.resize(raw.size());
    if (total == 0.0) {
      // Cannot happen for these kernels; fall back to the nearest pixel all the same.
      std::fill(c.weights.begin(), c.weights.end(), 0);
      c.weights[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(centre)) - lo, 0, hi - lo))] = kWeightOne;
      continue;
    }
    int sum = 0;
    std::size_t biggest = 0;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      c.weights[k] = static_cast<int>(std::lround(raw[k] / total * kWeightOne));
      sum += c.weights[k];
      if (c.weights[k] > c.weights[biggest]) biggest = k;
    }
    c.weights[biggest] += kWeightOne - sum;  // exact unity keeps flat areas flat
  }
  for (Contribution& c : out) {
    c.index.resize(c.weights.size());
    for (std::size_t k = 0; k < c.weights.size(); ++k) c.index[k] = std::clamp(c.first + static_cast<int>(k), 0, sourceSize - 1);
  }
  return out;
}

// Sums stay far inside 32 bits: 255 times the weights' absolute sum, which is below 2 * kWeightOne.
std::uint8_t Settle(std::int32_t acc) {
  return static_cast<std::uint8_t>(std::clamp((acc + kWeightOne / 2) >> kWeightBits, 0, 255));
}

void Nearest(const TBitmap& src, TBitmap& dest) {
  const std::int64_t sw = src.Width(), sh = src.Height(), dw = dest.Width(), dh = dest.Height();
  std::vector<int> xs(static_cast<std::size_t>(dw));
  for (std::int64_t x = 0; x < dw; ++x) xs[static_cast<std::size_t>(x)] = static_cast<int>(((2 * x + 1) * sw) / (2 * dw));
  for (std::int64_t y = 0; y < dh; ++y) {
    const std::uint8_t* s = src.ScanLine(static_cast<int>(((2 * y + 1) * sh) / (2 * dh)));
    std::uint8_t* d = dest.ScanLine(static_cast<int>(y));
    for (std::int64_t x = 0; x < dw; ++x) std::memcpy(d + 3 * x, s + 3 * xs[static_cast<std::size_t>(x)], 3);
  }
}

void Filtered(const TBitmap& src, TBitmap& dest, TResampleFilter filter) {
  const int sw = src.Width(), sh = src.Height(), dw = dest.Width(), dh = dest.Height();
  const auto across = Contributions(sw, dw, filter);
  const auto down = Contributions(sh, dh, filter);
  // Horizontal pass into a packed intermediate of dw x sh, then the vertical pass into dest.
  std::vector<std::uint8_t> mid(static_cast<std::size_t>(dw) * 3 * static_cast<std::size_t>(sh));
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* s = src.ScanLine(y);
    std::uint8_t* m = mid.data() + static_cast<std::size_t>(y) * dw * 3;
    for (int x = 0; x < dw; ++x) {
      const Contribution& c = across[static_cast<std::size_t>(x)];
      std::int32_t b = 0, g = 0, r = 0;
      const std::size_t taps = c.weights.size();
      for (std::size_t k = 0; k < taps; ++k) {
        const std::uint8_t* p = s + 3 * c.index[k];
        const std::int32_t w = c.weights[k];
        b += w * p[0];
        g += w * p[1];
        r += w * p[2];
      }
      m[3 * x] = Settle(b);
      m[3 * x + 1] = Settle(g);
      m[3 * x + 2] = Settle(r);
    }
  }
  std::vector<std::int32_t> acc(static_cast<std::size_t>(dw) * 3);
  for (int y = 0; y < dh; ++y) {
    const Contribution& c = down[static_cast<std::size_t>(y)];
    std::fill(acc.begin(), acc.end(), 0);
    for (std::size_t k = 0; k < c.weights.size(); ++k) {
      const std::uint8_t* m = mid.data() + static_cast<std::size_t>(c.index[k]) * dw * 3;
      const std::int32_t w = c.weights[k];
      std::int32_t* a = acc.data();
      const std::size_t n = acc.size();
      for (std::size_t i = 0; i < n; ++i) a[i] += w * m[i];
    }
    std::uint8_t* d = dest.ScanLine(y);
    for (std::size_t i = 0; i < acc.size(); ++i) d[i] = Settle(acc[i]);
  }
}

}  // namespace

void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter) {
  TBitmap result(0, 0, pf24bit);
  if (!source.Empty() && width > 0 && height > 0) {
    TBitmap converted;
    const TBitmap* src = &source;
    if (source.PixelFormat() != pf24bit) {
      converted.Assign(&source);
      EnsureTrueColor(converted);
      src = &converted;
    }
    result.SetSize(width, height);
    if (filter == rfNone) Nearest(*src, result);
    else Filtered(*src, result, filter);
  }
  dest.Assign(&result);
}
