// Decodes every picture of a video through the probe and prints how many and how fast, for the
// decoding benchmark; with --seek, seeks backward to evenly spaced times instead and decodes up to
// each, as the converter's seek does.
// Usage: tarnivo_video_decode [--seek <count>] <video> [LibAV folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/av_probe.h"

int main(int argc, char** argv) {
  int seeks = 0;
  if (argc > 2 && std::strcmp(argv[1], "--seek") == 0) {
    seeks = std::atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc < 2 || seeks < 0) {
    std::fprintf(stderr, "usage: %s [--seek <count>] <video> [LibAV folder]\n", argv[0]);
    return 2;
  }
  TAVProbe probe;
  if (!probe.LoadMediaLibraries(argc > 2 ? argv[2] : TARNIVO_LIBAV_DIR)) {
    std::fprintf(stderr, "%s\n", probe.LastError.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!probe.OpenMediaFile(argv[1])) {
    std::fprintf(stderr, "%s\n", probe.LastError.c_str());
    return 1;
  }
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (seeks == 0) {
    long frames = 0;
    while (probe.DecodeNextFrame(-1)) ++frames;
    std::printf("frames %ld seconds %.6f\n", frames, elapsed());
    if (probe.LastError == TAVProbe::SStreamEof) return 0;
    std::fprintf(stderr, "%s\n", probe.LastError.c_str());
    return 1;
  }

  // Targets from the end backward, so that no seek is helped by where the last one left off.
  const std::int64_t duration = probe.QueryFileInfo().Duration;
  probe.ChangeSeekFlags(TAVProbe::SeekAny, false);
  probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
  long frames = 0, missed = 0;
  for (int i = seeks; i >= 1; --i) {
    const std::int64_t target = duration * (2 * i - 1) / (2 * seeks);
    // Missed: the seek failed, or its first picture lies after the time, or none reaches it.
    bool reached = probe.SeekToTime(-1, target) && probe.DecodeNextFrame(-1) && probe.CurrentFramePts <= target;
    ++frames;
    while (reached && probe.CurrentFramePts < target) {
      reached = probe.DecodeNextFrame(-1);
      ++frames;
    }
    missed += !reached;
  }
  std::printf("seeks %d frames %ld missed %ld seconds %.6f\n", seeks, frames, missed, elapsed());
  return 0;
}
