// Our LZW image-data coder against giflib's, on the same 640 x 480 frames of 256 colours: a
// natural-looking one (smooth shading, texture and edges) and a flat one (large areas of one
// colour); and, encoding only, on the conversion's own frames: 20 frames of ffmpeg's testsrc2 and
// mandelbrot clips (decoded once by ffmpeg into the build's bench-data folder when missing),
// resampled to 320 x 180 with Lanczos 3 and turned into an animated GIF's frames as the converter
// does at General, Good and Best (reduction, clean-up, and the colour-table merge or the shared
// strip palette), each frame coded with its own table size. Prints throughput in megapixels per
// second and, at the end, ours / giflib for both directions (above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gdi/stream.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_decoder.h"
#include "gif/gif_encoders.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "imaging/frame_strip.h"
#include "imaging/resample.h"
#include "build_note.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Each synthetic frame is 640 x 480 = 307200 one-byte colour indices, the figure every timing
// below divides by.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

// The seed is fixed, so every run and both coders see the very same pixels.
Bytes NaturalFrame() {
  std::mt19937 rng(42);
  std::normal_distribution<double> grain(0.0, 3.0);
  Bytes px(kPixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A slow sine-cosine shading plus a diagonal ramp: at x = 0, y = 0 the value is 128; the
      // grain added below keeps neighbouring pixels from repeating exactly.
      double v = 128 + 60 * std::sin(x / 53.0) * std::cos(y / 71.0) + 0.12 * (x - y);
      // A disc of radius 90 about (320, 200) replaces the shading with a value that depends on y
      // alone, giving hard edges against its surroundings.
      if ((x - 320) * (x - 320) + (y - 200) * (y - 200) < 90 * 90) v = 40 + 0.3 * y;  // an object
      v += grain(rng);
      px[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  return px;
}

// Three flat areas: 17 above row 301, 200 from there down, and a block of 3 over columns 101 to
// 259 and rows 61 to 179, which lies inside the top area.
Bytes FlatFrame() {
  Bytes px(kPixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t v = 17;
      if (y > 300) v = 200;
      if (x > 100 && x < 260 && y > 60 && y < 180) v = 3;
      px[static_cast<std::size_t>(y) * kWidth + x] = v;
    }
  return px;
}

// Both frames are built once, on first use, outside any timing; kind 0 is the natural frame and
// any other value gives the flat one.
const Bytes& Frame(int kind) {
  static const Bytes natural = NaturalFrame();
  static const Bytes flat = FlatFrame();
  return kind == 0 ? natural : flat;
}
const char* KindName(int kind) { return kind == 0 ? "natural" : "flat"; }

// --- ours ----------------------------------------------------------------------------------------

// Codes into a stream whose memory is taken once for the frame, as giflib's side below writes into
// a vector reserved for the frame: neither side then pays for growing its output as it goes.
std::int64_t OursEncodeInto(const Bytes& px, TMemoryStream& out) {
  // Room for the whole frame plus 4096 bytes, so coding never has to grow the stream; position 0
  // makes each call overwrite the previous output.
  out.SetSize(static_cast<std::int64_t>(px.size()) + 4096);
  out.SetPosition(0);
  TLZWEncoder encoder;
  encoder.EncodeImage(out, 8, kWidth, kHeight, false, px.data(), 256);
  // The position after coding is the coded length, and the stream is cut to it so that Bytes() and
  // the "bytes" counter see only coded data.
  const std::int64_t size = out.Position();
  out.SetSize(size);
  return size;
}

Bytes OursEncode(const Bytes& px) {
  TMemoryStream out;
  OursEncodeInto(px, out);
  return out.Bytes();
}

// The coded data is copied into a fresh stream on every call, so that copy is part of what the
// decode timing measures; px must already hold kWidth x kHeight bytes.
void OursDecode(const Bytes& data, Bytes& px) {
  TMemoryStream in;
  in.Write(data.data(), static_cast<std::int64_t>(data.size()));
  in.SetPosition(0);
  DecodeImageData(in, px.data(), kWidth, kHeight, false, {});
}

// --- giflib through its user I/O functions ------------------------------------------------------

int WriteToBytes(GifFileType* gif, const GifByteType* buffer, int count) {
  // UserData is the vector handed to EGifOpen; returning count reports every byte as written.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buffer, buffer + count);
  return count;
}

struct Reader {
  const Bytes* data;
  std::size_t pos;
};
int ReadFromBytes(GifFileType* gif, GifByteType* buffer, int count) {
  auto* r = static_cast<Reader*>(gif->UserData);
  // Never reads past the end: once all bytes are used, it returns 0.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), r->data->size() - r->pos);
  std::memcpy(buffer, r->data->data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// The grey table is built once, but each call makes a new map object, which the caller frees.
ColorMapObject* GreyMap() {
  static std::vector<GifColorType> colors = [] {
    std::vector<GifColorType> c(256);
    for (int i = 0; i < 256; ++i) c[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    return c;
  }();
  return GifMakeMapObject(256, colors.data());
}

// Codes into out, whose memory stays from one call to the next.
void GiflibEncodeInto(const Bytes& px, Bytes& out) {
  // clear() keeps the vector's capacity, so after the first call the reserve does not allocate
  // again.
  out.clear();
  out.reserve(px.size());
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  ColorMapObject* map = GreyMap();
  // ok short-circuits the chain: after the first failing step nothing more is written, and the
  // throw below reports it.
  bool ok = gif && EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < kHeight; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(px.data() + static_cast<std::size_t>(y) * kWidth), kWidth) ==
         GIF_OK;
  // The map is freed before the file is closed, on success and failure alike.
  GifFreeMapObject(map);
  // The close is attempted whenever the open succeeded, so giflib's own state is released even if
  // a step failed.
  if (!gif || EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib encode failed");
}

void GiflibDecode(const Bytes& file, Bytes& px) {
  Reader reader{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromBytes, &error);
  GifRecordType type;
  bool ok = gif != nullptr;
  // Skips records up to the first image descriptor; meeting the trailer first counts as failure.
  while (ok && DGifGetRecordType(gif, &type) == GIF_OK && type != IMAGE_DESC_RECORD_TYPE) {
    if (type == TERMINATE_RECORD_TYPE) ok = false;
  }
  ok = ok && DGifGetImageDesc(gif) == GIF_OK;
  for (int y = 0; ok && y < kHeight; ++y)
    ok = DGifGetLine(gif, px.data() + static_cast<std::size_t>(y) * kWidth, kWidth) == GIF_OK;
  if (!gif || DGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib decode failed");
}

// Our image data inside a minimal file, for giflib's decoder: both decoders then read the same codes.
Bytes WrapForGiflib(const Bytes& data) {
  // A GIF89a header and logical screen descriptor whose packed byte announces the 256-entry grey
  // global table added on the next line.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8, 0xF7, 0, 0};
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
  // The image separator and descriptor for one full-screen frame; our coded data follows
  // unchanged, then the trailer byte.
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8, 0});
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0x3B);
  return b;
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// --- the conversion's frames ---------------------------------------------------------------------

struct CodedFrame {
  // bits is the table size in bits the frame is coded with, limit its number of colours; both
  // default to a full 256-entry table.
  int width = 0, height = 0, bits = 8, limit = 256;
  Bytes px;
};
using FrameSet = std::vector<CodedFrame>;

// Clips are made at 640 x 360 and 10 frames a second, then resampled to 320 x 180 for the GIF.
constexpr int kClipFrames = 20, kClipWidth = 640, kClipHeight = 360, kOutWidth = 320, kOutHeight = 180;
const char* const kClips[] = {"testsrc2", "mandelbrot"};
const char* const kQualities[] = {"General", "Good", "Best"};

// 20 frames of the clip as the probe hands them over: 640 x 360, blue-green-red.
std::vector<std::unique_ptr<TBitmap>> ClipFrames(const std::string& clip) {
  // The raw file holds frames back to back, each 640 x 360 x 3 = 691200 bytes of blue-green-red.
  const std::string folder = TARNIVO_BENCH_DATA;
  const std::string file = folder + "/" + clip + ".bgr";
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    // The lavfi source goes through H.264 at CRF 12 and is decoded back, so the frames carry a
    // decoded video's look; the raw output is written under a .part name and moved into place only
    // when complete.
    const std::string command = "mkdir -p '" + folder + "' && ffmpeg -nostdin -v error -y -f lavfi -i " + clip +
                                "=size=640x360:rate=10 -frames:v " + std::to_string(kClipFrames) +
                                " -c:v libx264 -crf 12 -pix_fmt yuv420p -f mp4 '" + file + ".mp4' && ffmpeg -nostdin -v error -y -i '" +
                                file + ".mp4' -pix_fmt bgr24 -f rawvideo '" + file + ".part' && mv '" + file + ".part' '" + file + "'";
    if (std::system(command.c_str()) != 0 || !(in = std::fopen(file.c_str(), "rb")))
      throw std::runtime_error("cannot make the frames of " + clip + " with ffmpeg");
  }
  std::vector<std::unique_ptr<TBitmap>> frames;
  for (int k = 0; k < kClipFrames; ++k) {
    auto frame = std::make_unique<TBitmap>(kClipWidth, kClipHeight, pf24bit);
    // Rows are read straight into the bitmap's scan lines; any short row means a truncated file
    // and throws.
    for (int y = 0; y < kClipHeight; ++y)
      if (std::fread(frame->ScanLine(y), 3, kClipWidth, in) != static_cast<std::size_t>(kClipWidth))
        throw std::runtime_error("short frames file " + file);
    frames.push_back(std::move(frame));
  }
  std::fclose(in);
  return frames;
}

// The frames of one clip at one quality as the animated GIF holds them when it is written.
FrameSet ConversionFrames(const std::string& clip, const std::string& quality) {
  TGIFImage image;
  // Best quantises with the octree, Good dithers with Floyd-Steinberg, and General keeps the
  // image's defaults for both.
  const bool best = quality == "Best";
  if (best) image.ReductionMode = ReduceQuantize;
  if (quality == "Good") image.DitherKind = DitherFloydSteinberg;
  TResampler resampler;
  TFrameStrip strip(kOutWidth, kOutHeight);
  TBitmap sized;
  for (const auto& frame : ClipFrames(clip)) {
    // One output bitmap is reused for every frame: AppendFrame takes it by pointer each time, and
    // the next resample overwrites it.
    resampler.Resample(*frame, sized, kOutWidth, kOutHeight, rfLanczos3, 1);
    if (best) strip.AppendFrame(sized);
    else image.AppendFrame(&sized);
  }
  // For Best the frames pass through the strip, written as one 8-bit, one-sample BMP and read back
  // band by band, so every frame arrives already in the strip's shared palette.
  if (best) {
    TMemoryStream bmp;
    TIOParamsVals params;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
    WriteBmpStrip(strip, params, bmp);
    bmp.SetPosition(0);
    TBmpStripReader reader(bmp);
    for (int k = 0; k < strip.FrameCount(); ++k) {
      // Band k starts at row 180 x k of the strip: frame 3 starts at row 540.
      reader.ReadBand(static_cast<std::int64_t>(kOutHeight) * k, sized);
      image.AppendFrame(&sized);
    }
    // Best takes every clean-up except CleanupAll's full set and skips the table merge, since its
    // frames already share one palette.
    image.CleanUpFrames(CleanupTrimEdges | CleanupMergeUnchanged | CleanupDropRedundant | CleanupReduceColors,
                        ReduceNone, DitherNearest, 8);
  } else {
    image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8);
    image.MergeColorTables();
  }
  FrameSet set;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i) {
    const TGIFSubImage& f = *image.FrameList().FrameAt(i);
    // Frames without pixel data are left out, so the set can hold fewer than 20 frames.
    if (!f.PixelData()) continue;
    CodedFrame c;
    c.width = f.FrameWidth();
    c.height = f.FrameHeight();
    // A frame with its own table is coded at that table's size; otherwise at the global table's
    // bits, with all 2^bits entries allowed.
    if (f.LocalColorTable().ColorCount() > 0) {
      c.bits = f.LocalColorTable().TableBits();
      c.limit = f.LocalColorTable().ColorCount();
    } else {
      c.bits = image.MaxTableBits();
      c.limit = 1 << c.bits;
    }
    c.px.assign(f.PixelData(), f.PixelData() + f.PixelDataSize());
    set.push_back(std::move(c));
  }
  return set;
}

// Index runs 0 to 5: the clip is index / 3 and the quality index % 3, so 4 is mandelbrot at Good;
// each set is built once and kept, so main reuses it for its pixel count.
const FrameSet& Conversion(int index) {
  static std::map<int, FrameSet> sets;
  auto it = sets.find(index);
  if (it == sets.end()) it = sets.emplace(index, ConversionFrames(kClips[index / 3], kQualities[index % 3])).first;
  return it->second;
}
std::string ConversionName(int index) { return std::string(kClips[index / 3]) + " " + kQualities[index % 3]; }
std::int64_t PixelsOf(const FrameSet& set) {
  std::int64_t n = 0;
  // Each frame counts only its own width x height, so frames smaller than the screen add fewer
  // pixels.
  for (const CodedFrame& f : set) n += static_cast<std::int64_t>(f.width) * f.height;
  return n;
}

std::int64_t OursEncodeSet(const FrameSet& set, TMemoryStream& out) {
  // Room for every frame's pixels plus 4096 bytes each; the frames are then coded back to back
  // into it, each by a new encoder.
  out.SetSize(PixelsOf(set) + 4096 * static_cast<std::int64_t>(set.size()));
  out.SetPosition(0);
  for (const CodedFrame& f : set) {
    TLZWEncoder encoder;
    encoder.EncodeImage(out, f.bits, f.width, f.height, false, f.px.data(), f.limit);
  }
  const std::int64_t size = out.Position();
  out.SetSize(size);
  return size;
}

void GiflibEncodeSet(const FrameSet& set, Bytes& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(PixelsOf(set)));
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  // No global map is given; each frame below carries its own.
  bool ok = gif && EGifPutScreenDesc(gif, kOutWidth, kOutHeight, 8, 0, nullptr) == GIF_OK;
  std::vector<GifColorType> colors(256, GifColorType{0, 0, 0});
  for (const CodedFrame& f : set) {
    // Only the map's size matters: giflib sizes the frame's codes from it, so it has 2^bits
    // entries to match our side's bits, at least 2, while the colours are all left black.
    ColorMapObject* map = GifMakeMapObject(1 << std::max(f.bits, 1), colors.data());
    ok = ok && EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, map) == GIF_OK;
    for (int y = 0; ok && y < f.height; ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(f.px.data() + static_cast<std::size_t>(y) * f.width), f.width) ==
           GIF_OK;
    GifFreeMapObject(map);
  }
  if (!gif || EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib encode failed");
}

// In every encoding case each side writes into one output that keeps its memory from one pass to
// the next, as a program writing frame after frame does, and codes once before the timing: memory
// fresh from the system (some 2 MiB for our string table, the output's) is then touched first
// outside it. Otherwise whether the system takes freed memory back between passes, which depends
// on what ran before, would decide what a case measures.
void BM_EncodeConversion_Ours(benchmark::State& state) {
  // The first coding sits outside the loop so the memory is touched before timing, as the comment
  // above explains.
  const FrameSet& set = Conversion(static_cast<int>(state.range(0)));
  TMemoryStream out;
  std::size_t bytes = static_cast<std::size_t>(OursEncodeSet(set, out));
  for (auto _ : state) {
    bytes = static_cast<std::size_t>(OursEncodeSet(set, out));
    benchmark::DoNotOptimize(out.Memory());
  }
  // Throughput counts pixels coded, the sum of the set's frame areas per pass.
  state.SetItemsProcessed(state.iterations() * PixelsOf(set));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(ConversionName(static_cast<int>(state.range(0))));
}

void BM_EncodeConversion_Giflib(benchmark::State& state) {
  const FrameSet& set = Conversion(static_cast<int>(state.range(0)));
  Bytes file;
  GiflibEncodeSet(set, file);
  for (auto _ : state) {
    GiflibEncodeSet(set, file);
    benchmark::DoNotOptimize(file.data());
  }
  const std::size_t bytes = file.size();
  state.SetItemsProcessed(state.iterations() * PixelsOf(set));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(ConversionName(static_cast<int>(state.range(0))));
}

// DenseRange(0, 5) gives the six clip and quality pairs that Conversion decodes from the index.
BENCHMARK(BM_EncodeConversion_Ours)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeConversion_Giflib)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// --- benchmarks ----------------------------------------------------------------------------------

void BM_Encode_Ours(benchmark::State& state) {
  const Bytes& px = Frame(static_cast<int>(state.range(0)));
  TMemoryStream out;
  std::size_t bytes = static_cast<std::size_t>(OursEncodeInto(px, out));
  for (auto _ : state) {
    bytes = static_cast<std::size_t>(OursEncodeInto(px, out));
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_Encode_Giflib(benchmark::State& state) {
  const Bytes& px = Frame(static_cast<int>(state.range(0)));
  Bytes file;
  GiflibEncodeInto(px, file);
  for (auto _ : state) {
    GiflibEncodeInto(px, file);
    benchmark::DoNotOptimize(file.data());
  }
  const std::size_t bytes = file.size();
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_Decode_Ours(benchmark::State& state) {
  const Bytes& px = Frame(static_cast<int>(state.range(0)));
  // The image data is coded once by our encoder, and the result is checked for an exact round trip
  // before anything is timed.
  const Bytes data = OursEncode(px);
  Bytes out(kPixels);
  OursDecode(data, out);
  Check(out == px, "our decoder disagrees");
  for (auto _ : state) {
    OursDecode(data, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_Decode_Giflib(benchmark::State& state) {
  const Bytes& px = Frame(static_cast<int>(state.range(0)));
  // giflib decodes our encoder's codes, wrapped into a file, so both decoders read the same input
  // and the check also proves the codes agree with giflib.
  const Bytes file = WrapForGiflib(OursEncode(px));
  Bytes out(kPixels);
  GiflibDecode(file, out);
  Check(out == px, "giflib disagrees with our encoder");
  for (auto _ : state) {
    GiflibDecode(file, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Encode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each case's time per iteration for the ratio table: with
// --benchmark_repetitions its fastest repetition, the one least disturbed by other work.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as mean or median are skipped, as are runs with no iterations, whose
      // time per iteration cannot be formed.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double t = run.real_accumulated_time / static_cast<double>(run.iterations);
      // The first repetition of a name stores its time; later ones keep only the smaller time.
      const auto [it, fresh] = seconds.emplace(run.benchmark_name(), t);
      if (!fresh) it->second = std::min(it->second, t);
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  PrintBuildNote();
  benchmark::Initialize(&argc, argv);
  // Arguments that neither the library nor this program knows end the run with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-10s %-8s %14s %14s %16s\n", "direction", "content", "ours Mpx/s", "giflib Mpx/s",
              "ours / giflib");
  for (const char* dir : {"Encode", "Decode"})
    for (int kind : {0, 1}) {
      const std::string suffix = "/" + std::to_string(kind);
      const auto ours = reporter.seconds.find(std::string("BM_") + dir + "_Ours" + suffix);
      const auto theirs = reporter.seconds.find(std::string("BM_") + dir + "_Giflib" + suffix);
      // Cases filtered out of the run have no time and give no table line.
      if (ours == reporter.seconds.end() || theirs == reporter.seconds.end()) continue;
      // Megapixels per second: 307200 pixels in 2 ms gives 153.6.
      const double a = kPixels / ours->second / 1e6;
      const double b = kPixels / theirs->second / 1e6;
      std::printf("%-10s %-8s %14.1f %14.1f %16.2f\n", dir, KindName(kind), a, b, a / b);
    }
  std::printf("\n%-10s %-20s %14s %14s %16s\n", "direction", "conversion frames", "ours Mpx/s", "giflib Mpx/s",
              "ours / giflib");
  for (int index = 0; index < 6; ++index) {
    const std::string suffix = "/" + std::to_string(index);
    const auto ours = reporter.seconds.find("BM_EncodeConversion_Ours" + suffix);
    const auto theirs = reporter.seconds.find("BM_EncodeConversion_Giflib" + suffix);
    if (ours == reporter.seconds.end() || theirs == reporter.seconds.end()) continue;
    // The set is already cached here, since both cases ran and built it.
    const double pixels = static_cast<double>(PixelsOf(Conversion(index)));
    const double a = pixels / ours->second / 1e6, b = pixels / theirs->second / 1e6;
    std::printf("%-10s %-20s %14.1f %14.1f %16.2f\n", "Encode", ConversionName(index).c_str(), a, b, a / b);
  }
  benchmark::Shutdown();
  return 0;
}
