#pragma once
// Helpers for the tests of the codec core: fresh temporary folders, running the outside judges
// (giftext, gifsicle, ImageMagick, ffmpeg), and giflib as the independent in-process decoder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "error_testutil.h"
#include "gdi/stream.h"

class TGIFImage;
class TGIFSubImage;

namespace coretest {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

using giftest::ErrorOf;
// A memory stream holding bytes, positioned at its start.
TMemoryStream StreamOf(const Bytes& bytes);

// TARNIVO_TEST_TMP/core/<name>, emptied and created.
std::filesystem::path FreshDir(const std::string& name);

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};
// Runs a shell command line; the judges are required, so a missing tool shows as a failed exit.
CommandResult Run(const std::string& commandLine);
// Quotes a path for the shell.
std::string Quote(const std::filesystem::path& path);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

struct GiflibFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> localMap;  // empty without a local table
  Bytes pixels;               // natural row order
  int delay = -1;             // hundredths; -1 without a graphic control block
  int transparentIndex = -1;
  int disposal = 0;
};
struct GiflibImage {
  int width = 0, height = 0;
  int colorResolution = 0;
  int background = 0;
  int aspect = 0;
  bool globalSorted = false;
  std::vector<Rgb> globalMap;  // empty without a global table
  std::vector<GiflibFrame> frames;
  int loopCount = -1;          // from a NETSCAPE2.0 block; -1 without one
};
// Decodes with giflib (DGifOpen over memory + DGifSlurp); throws std::runtime_error with giflib's
// error text when it refuses the data.
GiflibImage GiflibDecode(const Bytes& gif);

// Every frame of the file as ImageMagick composes it (convert -coalesce), as Rgb bytes of the
// logical screen, frame after frame; also the screen size it reports.
std::vector<Bytes> MagickCoalescedFrames(const std::filesystem::path& file, int& width, int& height);

// A new frame of image at (left, top) with the given pixels (width x height) and local colours
// (none: the frame uses the global table), appended to the image.
TGIFSubImage* AddFrame(TGIFImage& image, int left, int top, int width, int height, const Bytes& pixels,
                       const std::vector<std::int32_t>& localColors = {});
// Collects the image's warnings as their texts.
void CollectWarnings(TGIFImage& image, std::vector<std::string>& into);

}  // namespace coretest
