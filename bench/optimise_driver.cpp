// Builds an animation from a folder of 24-bit BMP frames the way the converter does (octree
// reduction to 256 colours, a looping extension on the first frame, a delay on every frame),
// writes it as it stands, then cleans it up with every option, merges its colour tables and writes
// it again. Prints one line of key=value pairs: frame counts, byte sizes and milliseconds.
// Usage: optimise_driver <frames folder> <unoptimised.gif> <optimised.gif>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/stream.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "os/file_size_signal.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <frames folder> <unoptimised.gif> <optimised.gif>\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    if (entry.path().extension() == ".bmp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no frames in %s\n", argv[1]);
    return 1;
  }
  try {
    TGIFImage image;
    image.ReductionMode = ReduceQuantize;
    image.DitherKind = DitherNearest;
    image.QuantizeBits = 8;
    const auto reduceStart = Clock::now();
    for (const fs::path& file : files) {
      TBitmap bitmap;
      bitmap.LoadFromFile(file);
      const int index = image.AppendFrame(&bitmap);
      TGIFSubImage* frame = image.FrameList().FrameAt(index);
      if (index == 0) {
        auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
        frame->FrameExtensions().AppendItem(loop.get());
        loop.release();
      }
      auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
      control->SetFrameDelay(10);
      frame->FrameExtensions().AppendItem(control.get());
      control.release();
    }
    const double reduceMs = MillisecondsSince(reduceStart);
    image.WriteToFile(argv[2]);
    const int framesBefore = image.FrameList().ItemCount();

    const auto optimiseStart = Clock::now();
    image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8);
    const double cleanupMs = MillisecondsSince(optimiseStart);
    // The clean-up alone loses nothing; the merge may send colours to near ones.
    TMemoryStream cleaned;
    image.SaveToStream(cleaned);
    const auto mergeStart = Clock::now();
    image.MergeColorTables();
    const double mergeMs = MillisecondsSince(mergeStart);
    const auto saveStart = Clock::now();
    image.WriteToFile(argv[3]);
    const double saveMs = MillisecondsSince(saveStart);

    std::printf("frames=%d frames_after=%d unoptimised_bytes=%lld cleaned_bytes=%lld optimised_bytes=%lld "
                "reduce_ms=%.1f cleanup_ms=%.2f merge_ms=%.2f save_ms=%.2f\n",
                framesBefore, image.FrameList().ItemCount(), static_cast<long long>(fs::file_size(argv[2])),
                static_cast<long long>(cleaned.Size()), static_cast<long long>(fs::file_size(argv[3])), reduceMs,
                cleanupMs, mergeMs, saveMs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "optimise_driver: %s\n", e.what());
    return 1;
  }
  return 0;
}
