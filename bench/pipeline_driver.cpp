// The whole road from a video to an animated GIF, stage by stage, with the probe, the imaging and
// the codec libraries called directly: load the video libraries, open the clip, seek to its start,
// decode forward taking one picture per output interval, resize each to the output width (Lanczos
// 3, the converter's default style), reduce it to 256 colours by octree (the converter's "Best"
// reduction) and append it with a loop extension and a frame delay, then clean the frames up with
// every option, merge the colour tables and write the file. Prints one line of key=value pairs:
// the frame count and the milliseconds of each stage.
// Usage: pipeline_driver <clip> <out.gif> [frames] [frames per second] [width]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gdi/bitmap.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "imaging/resample.h"
#include "os/file_size_signal.h"
#include "video/av_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "pipeline_driver: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <clip> <out.gif> [frames] [frames per second] [width]\n", argv[0]);
    return 2;
  }
  const int frames = argc > 3 ? std::atoi(argv[3]) : 50;
  const int rate = argc > 4 ? std::atoi(argv[4]) : 10;
  const int width = argc > 5 ? std::atoi(argv[5]) : 320;
  if (frames <= 0 || rate <= 0 || width <= 0) return Fail("frames, rate and width must be positive");
  double loadMs = 0, openMs = 0, seekMs = 0, decodeMs = 0, resizeMs = 0, reduceMs = 0;
  try {
    TAVProbe probe;
    auto start = Clock::now();
    if (!probe.LoadMediaLibraries(TARNIVO_LIBAV_DIR)) return Fail(probe.LastError);
    loadMs = MillisecondsSince(start);

    start = Clock::now();
    if (!probe.OpenMediaFile(argv[1])) return Fail(probe.LastError);
    const TVideoStreamInfo info = probe.QueryVideoInfo();
    openMs = MillisecondsSince(start);
    if (info.Width <= 0 || info.Height <= 0) return Fail("no video stream");
    const int height = static_cast<int>(std::lround(double(width) * info.Height / info.Width));

    start = Clock::now();
    probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
    if (!probe.SeekToTime(-1, 0)) return Fail(probe.LastError);
    seekMs = MillisecondsSince(start);

    TGIFImage image;
    image.ReductionMode = ReduceQuantize;
    image.DitherKind = DitherNearest;
    image.QuantizeBits = 8;
    TBitmap sized;
    for (int k = 0; k < frames; ++k) {
      // The first picture at or after the sample time, decoding forward.
      const std::int64_t sampleUs = std::int64_t{k} * 1000000 / rate;
      start = Clock::now();
      do {
        if (!probe.DecodeNextFrame(-1)) return Fail("frame " + std::to_string(k) + ": " + probe.LastError);
      } while (probe.CurrentFramePts < sampleUs);
      decodeMs += MillisecondsSince(start);

      start = Clock::now();
      ResampleBitmap(probe.LastDecodedFrame(), sized, width, height, rfLanczos3);
      resizeMs += MillisecondsSince(start);

      start = Clock::now();
      const std::unique_ptr<TBitmap> reduced = ReduceBitmapColors(sized, ReduceQuantize, DitherNearest, 8, 0);
      const int index = image.AppendFrame(reduced.get());
      TGIFSubImage* frame = image.FrameList().FrameAt(index);
      if (index == 0) {
        auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
        frame->FrameExtensions().AppendItem(loop.get());
        loop.release();
      }
      auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
      control->SetFrameDelay(static_cast<std::uint16_t>(100 / rate));
      frame->FrameExtensions().AppendItem(control.get());
      control.release();
      reduceMs += MillisecondsSince(start);
    }

    start = Clock::now();
    image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8);
    const double cleanupMs = MillisecondsSince(start);
    start = Clock::now();
    image.MergeColorTables();
    const double mergeMs = MillisecondsSince(start);
    start = Clock::now();
    image.WriteToFile(argv[2]);
    const double writeMs = MillisecondsSince(start);

    std::printf("frames=%d load_ms=%.2f open_ms=%.2f seek_ms=%.2f decode_ms=%.2f resize_ms=%.2f reduce_ms=%.2f "
                "cleanup_ms=%.2f merge_ms=%.2f write_ms=%.2f\n",
                frames, loadMs, openMs, seekMs, decodeMs, resizeMs, reduceMs, cleanupMs, mergeMs, writeMs);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
