#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "imaging/color_ops.h"

namespace {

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

// Four floats handled as one: the compiler maps them to the machine's vector registers, so the
// blue, green and red sums of a pixel (and four channel values in the vertical pass) take one
// multiply and one add per tap.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// The weights of one axis, worked out once per call: output coordinate i reads Taps source pixels
// from First[i] on, with weights Weights[i * Taps ...]. Source coordinates outside the picture are
// clamped to its edge, so their weights are folded into the edge pixel's; every window lies inside
// the picture and holds the same number of taps (unused ones weigh 0).
struct AxisWeights {
  int Taps = 0;
  std::vector<int> First;
  std::vector<float> Weights;
};

AxisWeights MakeAxisWeights(int sourceSize, int destSize, TResampleFilter filter) {
  const double scale = static_cast<double>(destSize) / sourceSize;
  const double support = filter == rfBSpline ? 2.0 : 3.0;
  const auto kernel = filter == rfBSpline ? BSpline : Lanczos3;
  // Shrinking widens the kernel so that every source pixel contributes.
  const double squeeze = std::min(scale, 1.0);
  const double width = support / squeeze;
  // Every source coordinate's weight, clamped to the picture, for each output coordinate; the
  // windows are then cut to the widest span of weights that are not zero.
  struct Raw {
    int lo = 0, hi = -1;  // span of the non-zero weights, in source coordinates
    std::vector<double> weights;  // indexed from the kernel's own first coordinate
    int origin = 0;
  };
  std::vector<Raw> raw(static_cast<std::size_t>(destSize));
  int taps = 1;
  for (int i = 0; i < destSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - width));
    const int hi = static_cast<int>(std::floor(centre + width));
    Raw& r = raw[static_cast<std::size_t>(i)];
    const int first = std::max(lo, 0), last = std::min(hi, sourceSize - 1);
    r.origin = first;
    r.weights.assign(static_cast<std::size_t>(std::max(last - first + 1, 1)), 0.0);
    double total = 0.0;
    for (int j = lo; j <= hi; ++j) {
      const double w = kernel((j - centre) * squeeze);
      r.weights[static_cast<std::size_t>(std::clamp(j, first, last) - first)] += w;
      total += w;
    }
    if (total == 0.0) {
      // Cannot happen for these kernels; fall back to the nearest pixel all the same.
      std::fill(r.weights.begin(), r.weights.end(), 0.0);
      const int nearest = std::clamp(static_cast<int>(std::lround(centre)), first, std::max(last, first));
      r.weights[static_cast<std::size_t>(nearest - first)] = 1.0;
      total = 1.0;
    }
    for (double& w : r.weights) w /= total;
    for (std::size_t k = 0; k < r.weights.size(); ++k)
      if (r.weights[k] != 0.0) {
        if (r.hi < r.lo) r.lo = first + static_cast<int>(k);
        r.hi = first + static_cast<int>(k);
      }
    if (r.hi < r.lo) r.lo = r.hi = first;
    taps = std::max(taps, r.hi - r.lo + 1);
  }
  AxisWeights axis;
  axis.Taps = std::min(taps, sourceSize);
  axis.First.resize(static_cast<std::size_t>(destSize));
  axis.Weights.assign(static_cast<std::size_t>(destSize) * static_cast<std::size_t>(axis.Taps), 0.0f);
  for (int i = 0; i < destSize; ++i) {
    const Raw& r = raw[static_cast<std::size_t>(i)];
    const int first = std::clamp(r.lo, 0, sourceSize - axis.Taps);
    axis.First[static_cast<std::size_t>(i)] = first;
    float* w = axis.Weights.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(axis.Taps);
    for (int j = r.lo; j <= r.hi; ++j) w[j - first] = static_cast<float>(r.weights[static_cast<std::size_t>(j - r.origin)]);
  }
  return axis;
}

// A source row of blue, green, red bytes as four floats per pixel (the fourth is 0).
void WidenRow(const std::uint8_t* s, int width, Float4* out) {
  for (int x = 0; x < width; ++x, s += 3) out[x] = Float4{float(s[0]), float(s[1]), float(s[2]), 0.0f};
}

// One row filtered across: dw pixels of three floats, packed, into out (which has one float of
// slack at its end for the last four-float store).
void FilterAcross(const Float4* src, const AxisWeights& across, int dw, float* out) {
  const int taps = across.Taps;
  const float* w = across.Weights.data();
  for (int x = 0; x < dw; ++x, w += taps) {
    const Float4* p = src + across.First[static_cast<std::size_t>(x)];
    Float4 acc = p[0] * w[0];
    for (int k = 1; k < taps; ++k) acc += p[k] * w[k];
    Store4(out + 3 * x, acc);
  }
}

typedef int Int4 __attribute__((vector_size(16)));
typedef std::uint8_t Byte4 __attribute__((vector_size(4)));

// Rounded half up; the clamp comes first so that the conversion never sees a value out of range.
inline Byte4 Settle4(Float4 v) {
  const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f}, top = {255.0f, 255.0f, 255.0f, 255.0f};
  v += 0.5f;
  v = v < zero ? zero : v;
  v = v > top ? top : v;
  return __builtin_convertvector(__builtin_convertvector(v, Int4), Byte4);
}

// Output rows [rowBegin, rowEnd) of the filtered picture. The rows filtered across are kept in a
// ring of as many rows as the vertical window is tall, so each source row is filtered across once
// per call however many output rows read it.
void FilterRows(const TBitmap& src, TBitmap& dest, const AxisWeights& across, const AxisWeights& down,
                int rowBegin, int rowEnd) {
  const int sw = src.Width(), dw = dest.Width();
  const int taps = down.Taps;
  // Row length rounded up to whole groups of four floats, plus the slack of the last store.
  const std::size_t rowFloats = (static_cast<std::size_t>(dw) * 3 + 4 + 3) / 4 * 4;
  std::vector<Float4> widened(static_cast<std::size_t>(sw));
  std::vector<float> ring(rowFloats * static_cast<std::size_t>(taps), 0.0f);
  std::vector<int> ringRow(static_cast<std::size_t>(taps), -1);  // source row held by each ring slot
  std::vector<const float*> rows(static_cast<std::size_t>(taps));
  const std::size_t values = static_cast<std::size_t>(dw) * 3;
  const std::size_t wholeGroups = values / 4;

  for (int y = rowBegin; y < rowEnd; ++y) {
    const int first = down.First[static_cast<std::size_t>(y)];
    for (int k = 0; k < taps; ++k) {
      const int sy = first + k;
      const std::size_t slot = static_cast<std::size_t>(sy % taps);
      float* row = ring.data() + slot * rowFloats;
      if (ringRow[slot] != sy) {
        WidenRow(src.ScanLine(sy), sw, widened.data());
        FilterAcross(widened.data(), across, dw, row);
        ringRow[slot] = sy;
      }
      rows[static_cast<std::size_t>(k)] = row;
    }
    const float* w = down.Weights.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(taps);
    const float* const* r = rows.data();
    std::uint8_t* d = dest.ScanLine(y);
    const auto sum = [&](std::size_t at) {
      Float4 v = Load4(r[0] + at) * w[0];
      for (int k = 1; k < taps; ++k) v += Load4(r[k] + at) * w[k];
      return Settle4(v);
    };
    for (std::size_t g = 0; g < wholeGroups; ++g) {
      const Byte4 out = sum(4 * g);
      std::memcpy(d + 4 * g, &out, 4);
    }
    if (values % 4 != 0) {
      const Byte4 out = sum(4 * wholeGroups);
      std::memcpy(d + 4 * wholeGroups, &out, values % 4);
    }
  }
}

// Below this much work (multiply-adds) a frame is resampled on one thread: starting threads would
// cost more than they save.
constexpr double kThreadedWork = 16.0e6;
// Each thread takes at least this many output rows, so the rows filtered twice at the borders of
// the bands stay a small share.
constexpr int kRowsPerThread = 32;

int ThreadsFor(int requested, const TBitmap& src, const TBitmap& dest, const AxisWeights& across,
               const AxisWeights& down) {
  if (requested == 1) return 1;
  const double work = 3.0 * dest.Width() *
                      (static_cast<double>(src.Height()) * across.Taps + static_cast<double>(dest.Height()) * down.Taps);
  int threads = requested;
  if (threads <= 0) {
    if (work < kThreadedWork) return 1;
    threads = static_cast<int>(std::min(std::thread::hardware_concurrency(), 4u));
  }
  return std::clamp(std::min(threads, dest.Height() / kRowsPerThread), 1, 64);
}

void Filtered(const TBitmap& src, TBitmap& dest, TResampleFilter filter, int requestedThreads) {
  const AxisWeights across = MakeAxisWeights(src.Width(), dest.Width(), filter);
  const AxisWeights down = MakeAxisWeights(src.Height(), dest.Height(), filter);
  const int dh = dest.Height();
  const int threads = ThreadsFor(requestedThreads, src, dest, across, down);
  if (threads <= 1) {
    FilterRows(src, dest, across, down, 0, dh);
    return;
  }
  // Bands of whole output rows: each thread writes its own rows and reads the shared source, so
  // the result is the single-threaded one whatever the count.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads - 1));
  const auto bandStart = [&](int t) { return static_cast<int>(static_cast<std::int64_t>(dh) * t / threads); };
  for (int t = 1; t < threads; ++t)
    workers.emplace_back(FilterRows, std::cref(src), std::ref(dest), std::cref(across), std::cref(down), bandStart(t),
                         bandStart(t + 1));
  FilterRows(src, dest, across, down, 0, bandStart(1));
  for (std::thread& w : workers) w.join();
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

}  // namespace

void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter, int threads) {
  const TBitmap empty(0, 0, pf24bit);
  if (source.Empty() || width <= 0 || height <= 0) {
    dest.Assign(&empty);
    return;
  }
  TBitmap converted;
  const TBitmap* src = &source;
  if (source.PixelFormat() != pf24bit) {
    converted.Assign(&source);
    EnsureTrueColor(converted);
    src = &converted;
  }
  // The picture is made in dest itself unless dest is the picture being read.
  TBitmap spare;
  TBitmap& result = src == &dest ? spare : dest;
  result.Assign(&empty);
  result.SetSize(width, height);
  if (filter == rfNone) Nearest(*src, result);
  else Filtered(*src, result, filter, threads);
  if (&result != &dest) dest.Assign(&result);
}
