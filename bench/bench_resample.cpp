// Resamples a 640 x 480 24-bit frame down to 320 x 240 and up to 1280 x 960 with our B-spline and
// Lanczos 3 filters and with swscale (bicubic and Lanczos, the same picture layout, one thread), and
// prints the time per frame and the ratio ours / swscale for each pair: ours on one thread, and
// apart from that ours with the rows split over threads as a large frame gets them by default.
// Both sides work out their filter weights once and use them for every frame, as a conversion does
// (swscale in its context, ours in the resampler); "fresh weights" is ours working them out for
// every frame.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "imaging/resample.h"
#include "time_recorder.h"
#include "build_note.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

const TBitmap& Source() {
  static const TBitmap& frame = *[] {
    auto* made = new TBitmap(kWidth, kHeight, pf24bit);  // lives for the program
    TBitmap& b = *made;
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.05));
        row[3 * x + 1] = static_cast<std::uint8_t>((x ^ y) & 255);
        row[3 * x + 2] = static_cast<std::uint8_t>(255 * y / kHeight);
      }
    }
    return made;
  }();
  return frame;
}

void Resample(benchmark::State& state, TResampleFilter filter, int threads) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TBitmap out;
  TResampler resampler;
  for (auto _ : state) {
    resampler.Resample(Source(), out, w, h, filter, threads);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}
void Ours(benchmark::State& state, TResampleFilter filter) { Resample(state, filter, 1); }
void OursThreaded(benchmark::State& state, TResampleFilter filter) { Resample(state, filter, 0); }
void OursFreshWeights(benchmark::State& state, TResampleFilter filter) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  TBitmap out;
  for (auto _ : state) {
    ResampleBitmap(Source(), out, w, h, filter, 1);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

void Swscale(benchmark::State& state, int flags) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  SwsContext* ctx = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
  TBitmap out(w, h, pf24bit);
  const TBitmap& src = Source();
  const std::uint8_t* srcPlanes[1] = {src.ScanLine(0)};
  const int srcStride[1] = {static_cast<int>(src.Stride())};
  std::uint8_t* dstPlanes[1] = {out.ScanLine(0)};
  const int dstStride[1] = {static_cast<int>(out.Stride())};
  for (auto _ : state) {
    sws_scale(ctx, srcPlanes, srcStride, 0, kHeight, dstPlanes, dstStride);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
  sws_freeContext(ctx);
}

BENCHMARK_CAPTURE(Ours, bspline, rfBSpline)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Swscale, bicubic, SWS_BICUBIC)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, lanczos3, rfLanczos3)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Swscale, lanczos, SWS_LANCZOS)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFreshWeights, bspline, rfBSpline)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFreshWeights, lanczos3, rfLanczos3)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursThreaded, bspline, rfBSpline)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(OursThreaded, lanczos3, rfLanczos3)->Args({320, 240})->Args({1280, 960})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  PrintBuildNote();
  benchmark::Initialize(&argc, argv);
  TimeRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  std::printf("\n640 x 480 24-bit frame, ms per frame (ratio: ours / swscale, below 1 ours is faster)\n");
  const char* pairs[][3] = {{"Ours/bspline", "Swscale/bicubic", "B-spline vs bicubic"},
                            {"Ours/lanczos3", "Swscale/lanczos", "Lanczos 3 vs Lanczos"}};
  for (const char* threads : {"", "FreshWeights", "Threaded"}) {
    std::printf("%s\n", std::string(threads) == "Threaded"       ? "ours with the rows split over threads:"
                        : std::string(threads) == "FreshWeights" ? "ours on one thread, fresh weights for every frame:"
                                                                 : "ours on one thread:");
    for (const auto& p : pairs)
      for (const char* size : {"/320/240", "/1280/960"}) {
        const std::string name = std::string("Ours") + threads + (p[0] + 4) + size;
        const double ours = recorder.timeMs[name + (std::string(threads) == "Threaded" ? "/real_time" : "")];
        const double peer = recorder.timeMs[std::string(p[1]) + size];
        if (ours > 0 && peer > 0)
          std::printf("%-22s %-10s ours %7.2f  swscale %7.2f  ratio %.2f\n", p[2], size + 1, ours, peer, ours / peer);
      }
  }
  return 0;
}
