#pragma once
// Test helpers of the colour-reduction and frame-import tests: temporary folders, running the
// judge tools (ImageMagick, gifsicle) and decoding GIF files with giflib.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gdi/bitmap.h"

namespace dibtest {

// A fresh folder under the test build's temporary folder, unique to the running test.
std::filesystem::path TempDir();

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output
};
// Runs a shell command line and captures its standard output. A tool that is not installed gives
// exit code 127, which the callers' checks turn into a failure.
CommandResult Run(const std::string& command);
std::string Quote(const std::filesystem::path& path);

// The pixels of a picture file as ImageMagick decodes them: width x height RGB triplets (first
// frame only).
struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
RgbImage MagickDecode(const std::filesystem::path& file);
// The same through giflib; the frame's pixels on the logical screen are not composed: this gives
// the first frame's indices and its active colour map.
struct GifFrame {
  int screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> colorMap;  // RGB triplets
  int frameCount = 0;
  int transparentIndex = -1;
};
GifFrame GiflibDecodeFirst(const std::filesystem::path& file, int frame = 0);

// A natural-looking 24-bit test picture: smooth gradients, a few shapes and a little noise.
std::unique_ptr<TBitmap> MakeTestPicture(int width, int height, unsigned seed = 1);
// The colours of a bitmap as RGB triplets, row by row.
std::vector<std::uint8_t> RgbOf(const TBitmap& bitmap);

}  // namespace dibtest
