// The mean difference per channel, a minus b, between two files of raw 24-bit frames in red,
// green, blue order (as ffmpeg writes rgb24 rawvideo), over the frames both files hold. Prints
// "<red> <green> <blue>" in levels; with --frames, one line "<frame> <red> <green> <blue>" per frame
// first. Exits 1 when a file cannot be read or holds no whole frame.
// Usage: tarnivo_frame_diff <a.rgb> <b.rgb> <width> <height> [--frames]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "--frames") == 0)) {
    std::fprintf(stderr, "usage: %s a.rgb b.rgb width height [--frames]\n", argv[0]);
    return 2;
  }
  const long width = std::atol(argv[3]), height = std::atol(argv[4]);
  const bool perFrame = argc == 6;
  std::FILE* a = std::fopen(argv[1], "rb");
  std::FILE* b = std::fopen(argv[2], "rb");
  if (!a || !b || width <= 0 || height <= 0) {
    std::fprintf(stderr, "cannot read the frames\n");
    return 1;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(width * height * 3);
  std::vector<std::uint8_t> fa(frameBytes), fb(frameBytes);
  double total[3] = {0, 0, 0};
  long frames = 0;
  while (std::fread(fa.data(), 1, frameBytes, a) == frameBytes && std::fread(fb.data(), 1, frameBytes, b) == frameBytes) {
    std::int64_t sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < frameBytes; ++i) sum[i % 3] += int(fa[i]) - int(fb[i]);
    const double pixels = static_cast<double>(width * height);
    if (perFrame)
      std::printf("%ld %.3f %.3f %.3f\n", frames, sum[0] / pixels, sum[1] / pixels, sum[2] / pixels);
    for (int c = 0; c < 3; ++c) total[c] += sum[c] / pixels;
    ++frames;
  }
  std::fclose(a);
  std::fclose(b);
  if (frames == 0) {
    std::fprintf(stderr, "no whole frame to compare\n");
    return 1;
  }
  std::printf("%.3f %.3f %.3f\n", total[0] / frames, total[1] / frames, total[2] / frames);
  return 0;
}
