// Decodes every picture of a video through the probe and prints how many and how fast, for the
// decoding benchmark. Usage: tarnivo_video_decode <video> [LibAV folder]
#include <chrono>
#include <cstdio>

#include "video/av_probe.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <video> [LibAV folder]\n", argv[0]);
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
  long frames = 0;
  while (probe.DecodeNextFrame(-1)) ++frames;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %ld seconds %.6f\n", frames, seconds);
  return probe.LastError == TAVProbe::SStreamEof ? 0 : 1;
}
