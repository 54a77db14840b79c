#include "imaging/resample.h"

#include <immintrin.h>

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

using Axis = TResampler::Axis;

// The weights of one axis. Source coordinates outside the picture are clamped to its edge, so their
// weights are folded into the edge pixel's; every window lies inside the picture and holds the same
// number of taps (unused ones weigh 0).
void MakeAxisWeights(int sourceSize, int destSize, TResampleFilter filter, Axis& axis) {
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
}

// The weights of each pair of neighbouring outputs side by side, each spread over four floats, as
// the wide row filter multiplies them: pair p, tap k holds output 2p's weight four times, then
// output 2p + 1's.
void MakePairs(Axis& axis) {
  const int taps = axis.Taps, pairs = static_cast<int>(axis.First.size()) / 2;
  axis.Pairs.resize(static_cast<std::size_t>(pairs) * static_cast<std::size_t>(taps) * 8);
  float* out = axis.Pairs.data();
  for (int p = 0; p < pairs; ++p) {
    const float* w0 = axis.Weights.data() + static_cast<std::size_t>(2 * p) * static_cast<std::size_t>(taps);
    const float* w1 = w0 + taps;
    for (int k = 0; k < taps; ++k, out += 8)
      for (int lane = 0; lane < 4; ++lane) {
        out[lane] = w0[k];
        out[4 + lane] = w1[k];
      }
  }
}

// Every filter below adds its products for one output value in the order of the taps, one multiply
// and one add each (never fused), whatever the width of its steps: the narrow and the wide steps,
// and any number of threads, so give the same floats.

// A source row of blue, green, red bytes as four floats per pixel (the fourth is 0).
void WidenRow(const std::uint8_t* s, int width, Float4* out) {
  for (int x = 0; x < width; ++x, s += 3) out[x] = Float4{float(s[0]), float(s[1]), float(s[2]), 0.0f};
}

// The same, four pixels from each 16 bytes read (the last pixels one by one, so that nothing past
// the row is read).
__attribute__((target("avx2"))) void WidenRowWide(const std::uint8_t* s, int width, Float4* out) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  float* o = reinterpret_cast<float*>(out);
  int x = 0;
  for (; x + 6 <= width; x += 4, s += 12, o += 16) {
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), spread);
    _mm256_storeu_ps(o, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
    _mm256_storeu_ps(o + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
  }
  WidenRow(s, width - x, out + x);
}

// One row filtered across: dw pixels of three floats, packed, into out (which has one float of
// slack at its end for the last four-float store).
void FilterAcross(const Float4* src, const Axis& across, int dw, float* out) {
  const int taps = across.Taps;
  const float* w = across.Weights.data();
  for (int x = 0; x < dw; ++x, w += taps) {
    const Float4* p = src + across.First[static_cast<std::size_t>(x)];
    Float4 acc = p[0] * w[0];
    for (int k = 1; k < taps; ++k) acc += p[k] * w[k];
    Store4(out + 3 * x, acc);
  }
}

// Four floats from each of two places as one step of eight.
__attribute__((target("avx2"), always_inline)) inline __m256 LoadPair(const float* low, const float* high) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// The same, two output pixels in one step of eight floats.
__attribute__((target("avx2"))) void FilterAcrossWide(const Float4* src, const Axis& across, int dw, float* out) {
  const int taps = across.Taps;
  const float* s = reinterpret_cast<const float*>(src);
  const float* w = across.Pairs.data();
  const int* first = across.First.data();
  int x = 0;
  for (; x + 2 <= dw; x += 2) {
    const float* p0 = s + 4 * static_cast<std::ptrdiff_t>(first[x]);
    const float* p1 = s + 4 * static_cast<std::ptrdiff_t>(first[x + 1]);
    __m256 acc = _mm256_mul_ps(LoadPair(p0, p1), _mm256_loadu_ps(w));
    for (int k = 1; k < taps; ++k)
      acc = _mm256_add_ps(acc, _mm256_mul_ps(LoadPair(p0 + 4 * k, p1 + 4 * k), _mm256_loadu_ps(w + 8 * k)));
    w += 8 * taps;
    // The second pixel's store overwrites the first one's fourth float.
    _mm_storeu_ps(out + 3 * x, _mm256_castps256_ps128(acc));
    _mm_storeu_ps(out + 3 * x + 3, _mm256_extractf128_ps(acc, 1));
  }
  if (x < dw) {
    const Float4* p = src + first[x];
    const float* wl = across.Weights.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(taps);
    Float4 acc = p[0] * wl[0];
    for (int k = 1; k < taps; ++k) acc += p[k] * wl[k];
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

// Values [from, values) of one output row: the rows filtered across, summed down with weights w.
void SumDown(const float* const* r, const float* w, int taps, std::size_t from, std::size_t values, std::uint8_t* d) {
  const auto sum = [&](std::size_t at) {
    Float4 v = Load4(r[0] + at) * w[0];
    for (int k = 1; k < taps; ++k) v += Load4(r[k] + at) * w[k];
    return Settle4(v);
  };
  std::size_t at = from;
  for (; at + 4 <= values; at += 4) {
    const Byte4 out = sum(at);
    std::memcpy(d + at, &out, 4);
  }
  if (at < values) {
    const Byte4 out = sum(at);
    std::memcpy(d + at, &out, values - at);
  }
}

// The same, eight values in one step, the rest as above.
__attribute__((target("avx2"))) void SumDownWide(const float* const* r, const float* w, int taps, std::size_t values,
                                                 std::uint8_t* d) {
  const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
  std::size_t at = 0;
  for (; at + 8 <= values; at += 8) {
    __m256 v = _mm256_mul_ps(_mm256_loadu_ps(r[0] + at), _mm256_set1_ps(w[0]));
    for (int k = 1; k < taps; ++k) v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_loadu_ps(r[k] + at), _mm256_set1_ps(w[k])));
    v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v, half), zero), top);
    const __m256i n = _mm256_cvttps_epi32(v);
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(n), _mm256_extracti128_si256(n, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + at), _mm_packus_epi16(words, words));
  }
  SumDown(r, w, taps, at, values, d);
}

// Output rows [rowBegin, rowEnd) of the filtered picture. The rows filtered across are kept in a
// ring of as many rows as the vertical window is tall, so each source row is filtered across once
// per call however many output rows read it.
void FilterRows(const TBitmap& src, TBitmap& dest, const Axis& across, const Axis& down, bool wide, int rowBegin,
                int rowEnd) {
  const int sw = src.Width(), dw = dest.Width();
  const int taps = down.Taps;
  // Row length rounded up to whole groups of four floats, plus the slack of the last store.
  const std::size_t rowFloats = (static_cast<std::size_t>(dw) * 3 + 4 + 3) / 4 * 4;
  std::vector<Float4> widened(static_cast<std::size_t>(sw));
  std::vector<float> ring(rowFloats * static_cast<std::size_t>(taps), 0.0f);
  std::vector<int> ringRow(static_cast<std::size_t>(taps), -1);  // source row held by each ring slot
  std::vector<const float*> rows(static_cast<std::size_t>(taps));
  const std::size_t values = static_cast<std::size_t>(dw) * 3;

  for (int y = rowBegin; y < rowEnd; ++y) {
    const int first = down.First[static_cast<std::size_t>(y)];
    for (int k = 0; k < taps; ++k) {
      const int sy = first + k;
      const std::size_t slot = static_cast<std::size_t>(sy % taps);
      float* row = ring.data() + slot * rowFloats;
      if (ringRow[slot] != sy) {
        if (wide) {
          WidenRowWide(src.ScanLine(sy), sw, widened.data());
          FilterAcrossWide(widened.data(), across, dw, row);
        } else {
          WidenRow(src.ScanLine(sy), sw, widened.data());
          FilterAcross(widened.data(), across, dw, row);
        }
        ringRow[slot] = sy;
      }
      rows[static_cast<std::size_t>(k)] = row;
    }
    const float* w = down.Weights.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(taps);
    if (wide) SumDownWide(rows.data(), w, taps, values, dest.ScanLine(y));
    else SumDown(rows.data(), w, taps, 0, values, dest.ScanLine(y));
  }
}

// Below this much work (multiply-adds) a frame is resampled on one thread: starting threads would
// cost more than they save.
constexpr double kThreadedWork = 16.0e6;
// Each thread takes at least this many output rows, so the rows filtered twice at the borders of
// the bands stay a small share.
constexpr int kRowsPerThread = 32;

int ThreadsFor(int requested, const TBitmap& src, const TBitmap& dest, const Axis& across, const Axis& down) {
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

void Filtered(const TBitmap& src, TBitmap& dest, const Axis& across, const Axis& down, bool wide,
              int requestedThreads) {
  const int dh = dest.Height();
  const int threads = ThreadsFor(requestedThreads, src, dest, across, down);
  if (threads <= 1) {
    FilterRows(src, dest, across, down, wide, 0, dh);
    return;
  }
  // Bands of whole output rows: each thread writes its own rows and reads the shared source, so
  // the result is the single-threaded one whatever the count.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads - 1));
  const auto bandStart = [&](int t) { return static_cast<int>(static_cast<std::int64_t>(dh) * t / threads); };
  for (int t = 1; t < threads; ++t)
    workers.emplace_back(FilterRows, std::cref(src), std::ref(dest), std::cref(across), std::cref(down), wide,
                         bandStart(t), bandStart(t + 1));
  FilterRows(src, dest, across, down, wide, 0, bandStart(1));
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

bool HasWideSteps() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

TResampler::TResampler(TResampleSteps steps) : wide_(steps == TResampleSteps::Widest && HasWideSteps()) {}

const TResampler::Axis& TResampler::AxisFor(Axis& cached, int sourceSize, int destSize, TResampleFilter filter,
                                            bool pairs) {
  if (cached.SourceSize == sourceSize && cached.DestSize == destSize && cached.Filter == filter) return cached;
  // Marked unusable until it is whole, so that a failure half-way leaves no stale weights behind.
  cached.SourceSize = -1;
  MakeAxisWeights(sourceSize, destSize, filter, cached);
  if (pairs) MakePairs(cached);
  cached.SourceSize = sourceSize;
  cached.DestSize = destSize;
  cached.Filter = filter;
  return cached;
}

void TResampler::Resample(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter,
                          int threads) {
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
  if (filter == rfNone) {
    Nearest(*src, result);
  } else {
    // Only the rows filtered across in wide steps read the weights in pairs.
    const Axis& across = AxisFor(across_, src->Width(), width, filter, wide_);
    const Axis& down = AxisFor(down_, src->Height(), height, filter, false);
    Filtered(*src, result, across, down, wide_, threads);
  }
  if (&result != &dest) dest.Assign(&result);
}

void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter, int threads) {
  TResampler resampler;
  resampler.Resample(source, dest, width, height, filter, threads);
}
