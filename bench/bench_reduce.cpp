// Reduces the same 640 x 480 natural-looking frames to 256 colours with our octree quantiser and
// Floyd-Steinberg dithering, and with libimagequant (quantise, then remap with dithering), and
// prints the time per frame, the ratio ours / libimagequant and the quality of both: PSNR against
// the source, and PSNR after a 3 x 3 box blur of both pictures (which forgives dither noise).
// Then the fixed-palette paths alone (web-safe and 256 greys, nearest colour and Floyd-Steinberg)
// in megapixels per second.
#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gif/gif_reduce.h"
#include "time_recorder.h"
#include "build_note.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 4;

// One picture kept three ways: a blue-green-red bitmap, RGBA bytes and RGB bytes in the same order
// as the reduced outputs.
struct Frame {
  std::unique_ptr<TBitmap> bitmap;  // 24-bit, for us
  std::vector<std::uint8_t> rgba;   // for libimagequant
  std::vector<std::uint8_t> rgb;    // the reference
};

// Smooth gradients that drift from frame to frame, soft-edged discs, a striped band and sensor-like
// noise: the kind of content a video frame has.
Frame MakeFrame(int index) {
  Frame f;
  f.bitmap = std::make_unique<TBitmap>(kWidth, kHeight, pf24bit);
  // Each frame has its own fixed seed, so the frames differ from one another but are the same on
  // every run.
  std::mt19937 random(1234u + static_cast<unsigned>(index));
  std::normal_distribution<double> noise(0.0, 3.0);
  // The phase shifts the sine and cosine terms by 0.35 per frame, making the gradients drift.
  const double phase = index * 0.35;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = f.bitmap->ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / double(kWidth), v = y / double(kHeight);
      double r = 70 + 150 * u + 25 * std::sin(6.0 * v + phase);
      double g = 90 + 110 * v + 30 * std::sin(4.0 * u - phase);
      double b = 200 - 140 * v + 20 * std::cos(5.0 * (u + v) + phase);
      // Each disc is centre u, centre v, radius, red and green; the discs move a little with the
      // frame index.
      const double discs[3][5] = {{0.3 + 0.05 * index, 0.55, 0.18, 235, 180},
                                  {0.7, 0.35 - 0.03 * index, 0.12, 40, 200},
                                  {0.5, 0.8, 0.1, 250, 250}};
      for (const auto& d : discs) {
        // v is scaled by 0.75 before the distance, stretching each disc along v.
        const double dist = std::hypot(u - d[0], (v - d[1]) * 0.75);
        // t is 1 once dist is a sixtieth below the radius and 0 at the radius or beyond, a narrow
        // blend at the rim.
        const double t = std::clamp((d[2] - dist) * 60.0, 0.0, 1.0);  // soft edge
        r = r * (1 - t) + d[3] * t;
        g = g * (1 - t) + d[4] * (1 - dist / d[2] * 0.5) * t;
        b = b * (1 - t) + 30 * t;
      }
      if (v > 0.62 && v < 0.7) {
        // Stripes 8 pixels wide alternate between 85 % and full brightness; the index shifts their
        // phase per frame.
        const double stripe = (x / 8 + index) % 2 ? 0.85 : 1.0;
        r *= stripe, g *= stripe, b *= stripe;
      }
      // One noise sample is added to all three channels of a pixel.
      const double n = noise(random);
      const auto px = [&](double c) { return static_cast<std::uint8_t>(std::clamp(std::lround(c + n), 0L, 255L)); };
      const std::uint8_t R = px(r), G = px(g), B = px(b);
      // The bitmap stores blue, green, red, while both byte vectors store red first.
      row[3 * x] = B;
      row[3 * x + 1] = G;
      row[3 * x + 2] = R;
      f.rgba.insert(f.rgba.end(), {R, G, B, 255});
      f.rgb.insert(f.rgb.end(), {R, G, B});
    }
  }
  return f;
}

// The frames are built once, on first use, and every case and the quality pass share them.
std::vector<Frame>& Frames() {
  static std::vector<Frame> frames = [] {
    std::vector<Frame> v;
    for (int i = 0; i < kFrames; ++i) v.push_back(MakeFrame(i));
    return v;
  }();
  return frames;
}

std::vector<std::uint8_t> ReduceOurs(Frame& f) {
  const auto reduced = ReduceBitmapColors(*f.bitmap, ReduceQuantize, DitherFloydSteinberg, 8, 0);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(f.rgb.size());
  const auto& table = reduced->ColorTable();
  // The indices are expanded to RGB through the palette, so that expansion counts in the timing as
  // well as giving PSNR its input.
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = reduced->ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const RGBQUAD& q = table[row[x]];
      rgb.insert(rgb.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
  }
  return rgb;
}

std::vector<std::uint8_t> ReduceLibImageQuant(Frame& f) {
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, 256);
  // The last argument is gamma; 0 leaves libimagequant's default.
  liq_image* image = liq_image_create_rgba(attr, f.rgba.data(), kWidth, kHeight, 0);
  liq_result* result = nullptr;
  std::vector<std::uint8_t> rgb;
  // If quantising fails, the result is an empty vector.
  if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(kWidth) * kHeight);
    // Remapping happens after dithering is set on the result, so the remap is dithered at full
    // level.
    liq_write_remapped_image(result, image, indices.data(), indices.size());
    const liq_palette* pal = liq_get_palette(result);
    rgb.reserve(f.rgb.size());
    for (std::uint8_t i : indices) rgb.insert(rgb.end(), {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
    liq_result_destroy(result);
  }
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return rgb;
}

std::vector<double> Blur(const std::vector<std::uint8_t>& rgb) {
  std::vector<double> out(rgb.size());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx, yy = y + dy;
            // Neighbours outside the picture are left out: a corner averages 4 pixels, an edge 6,
            // the interior 9.
            if (xx < 0 || yy < 0 || xx >= kWidth || yy >= kHeight) continue;
            sum += rgb[(static_cast<std::size_t>(yy) * kWidth + xx) * 3 + c];
            ++n;
          }
        out[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = sum / n;
      }
  return out;
}

template <class A, class B>
double Psnr(const A& a, const B& b) {
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
  const double mse = se / double(a.size());
  // Identical pictures give 99; otherwise, for instance, an MSE of 6.5 gives 10 x log10(65025 /
  // 6.5), about 40.0 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void BM_OctreeFloydSteinberg(benchmark::State& state) {
  auto& frames = Frames();
  std::size_t i = 0;
  // Cycling through the four frames keeps every pass from reusing one frame's data in the cache.
  for (auto _ : state) benchmark::DoNotOptimize(ReduceOurs(frames[i++ % frames.size()]));
}
BENCHMARK(BM_OctreeFloydSteinberg)->Unit(benchmark::kMillisecond);

void BM_LibImageQuant(benchmark::State& state) {
  auto& frames = Frames();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ReduceLibImageQuant(frames[i++ % frames.size()]));
}
BENCHMARK(BM_LibImageQuant)->Unit(benchmark::kMillisecond);

// One reduction of a fixed palette, the bitmap that ReduceBitmapColors returns and nothing more.
void FixedPath(benchmark::State& state, TColorReduction mode, TDitherMode dither) {
  auto& frames = Frames();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ReduceBitmapColors(*frames[i++ % frames.size()].bitmap, mode, dither, 8, 0));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// BENCHMARK_CAPTURE names the cases FixedPath/websafe_nearest and so on, the names main looks up.
BENCHMARK_CAPTURE(FixedPath, websafe_nearest, ReduceWebSafe, DitherNearest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FixedPath, websafe_floyd, ReduceWebSafe, DitherFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FixedPath, grey_nearest, ReduceGrayScale, DitherNearest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FixedPath, grey_floyd, ReduceGrayScale, DitherFloydSteinberg)->Unit(benchmark::kMillisecond);

// The frames of a "Best" strip: colours that all stand in one palette already (here each frame's
// own octree palette of 256), reduced again by the octree, nearest colour, as they are appended.
const std::vector<std::unique_ptr<TBitmap>>& PaletteFrames() {
  static const std::vector<std::unique_ptr<TBitmap>> frames = [] {
    std::vector<std::unique_ptr<TBitmap>> out;
    for (Frame& f : Frames()) {
      auto reduced = ReduceBitmapColors(*f.bitmap, ReduceQuantize, DitherNearest, 8, 0);
      // Turning the reduced frame back into 24 bits gives the octree true-colour input that holds
      // at most 256 distinct colours.
      reduced->SetPixelFormat(pf24bit);
      out.push_back(std::move(reduced));
    }
    return out;
  }();
  return frames;
}

void BM_OctreeOfPaletteColours(benchmark::State& state) {
  auto& frames = PaletteFrames();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ReduceBitmapColors(*frames[i++ % frames.size()], ReduceQuantize, DitherNearest, 8, 0));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_OctreeOfPaletteColours)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrintBuildNote();
  benchmark::Initialize(&argc, argv);
  TimeRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  // The quality figures come after the benchmarks and are not timed; each is averaged over the
  // four frames.
  double oursPsnr = 0, oursBlur = 0, liqPsnr = 0, liqBlur = 0;
  for (Frame& f : Frames()) {
    const auto ours = ReduceOurs(f), liq = ReduceLibImageQuant(f);
    // Both outputs are blurred the same way as the reference, so dither noise is smoothed on both
    // sides.
    const auto ref = Blur(f.rgb);
    oursPsnr += Psnr(ours, f.rgb);
    liqPsnr += Psnr(liq, f.rgb);
    oursBlur += Psnr(Blur(ours), ref);
    liqBlur += Psnr(Blur(liq), ref);
  }
  const double n = kFrames;
  const double ours = recorder.timeMs["BM_OctreeFloydSteinberg"], liq = recorder.timeMs["BM_LibImageQuant"];
  std::printf("\n%d frames of %d x %d, 256 colours, dithered\n", kFrames, kWidth, kHeight);
  std::printf("%-28s %10s %10s %14s\n", "", "ms/frame", "PSNR dB", "blurred PSNR");
  std::printf("%-28s %10.2f %10.2f %14.2f\n", "octree + Floyd-Steinberg", ours, oursPsnr / n, oursBlur / n);
  std::printf("%-28s %10.2f %10.2f %14.2f\n", "libimagequant", liq, liqPsnr / n, liqBlur / n);
  // A time of 0 means the case recorded nothing, and the ratio is skipped.
  if (ours > 0 && liq > 0) std::printf("time ratio ours / libimagequant: %.4f\n", ours / liq);
  std::printf("\nfixed palettes, %d x %d frames          ms/frame      Mpx/s\n", kWidth, kHeight);
  if (const double ms = recorder.timeMs["BM_OctreeOfPaletteColours"]; ms > 0)
    std::printf("%-38s %8.3f %10.1f\n", "octree of 256 palette colours, nearest", ms, kWidth * kHeight / ms / 1000.0);
  for (const char* path : {"websafe_nearest", "websafe_floyd", "grey_nearest", "grey_floyd"}) {
    const double ms = recorder.timeMs[std::string("FixedPath/") + path];
    if (ms > 0) std::printf("%-38s %8.3f %10.1f\n", path, ms, kWidth * kHeight / ms / 1000.0);
  }
  return 0;
}
