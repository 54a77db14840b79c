#pragma once
// Test helpers of the clean-up and colour-table merge tests: temp folders, outside tools, and the
// independent views of a written GIF (ImageMagick's coalesced frames, giflib's timing blocks).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gdi/types.h"

class TGIFImage;
class TGIFSubImage;

namespace cleanup_test {

// One frame built straight from its parts.
struct FrameSpec {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<TColor> Local = {};     // empty: the frame uses the global table
  std::vector<std::uint8_t> Pixels = {};  // Width x Height indices
  int Delay = -1;                     // -1: no graphic control extension
  int Disposal = 0;                   // the control block's three bits, 0 to 7
  int Transparent = -1;               // transparent index, -1 for none
  bool Loop = false;                  // a looping extension (count 0) in front
};
// Appends the frame to the image (which owns it) and returns it.
TGIFSubImage* AddFrame(TGIFImage& image, const FrameSpec& layout);
// The frame's colour at (x, y) of its own rectangle, through its active table.
TColor ColorOf(TGIFSubImage& frame, int x, int y);
// Writes the image to the file.
void Save(TGIFImage& image, const std::filesystem::path& file);

// A fresh, empty folder under the test tree's temp folder.
std::filesystem::path FreshDir(const std::string& name);

// Runs a shell command; returns its exit status and, when out is given, its standard output.
int Run(const std::string& command, std::string* out = nullptr);
std::string Quote(const std::filesystem::path& path);

// What giflib reads of a file: each frame's delay and disposal, and the looping extension.
struct GifTiming {
  std::vector<int> Delays;     // hundredths of a second, 0 for a frame without a control block
  std::vector<int> Disposals;  // -1 for a frame without a control block
  bool HasLoop = false;
  int LoopCount = 0;
  int TotalDelay() const;
};
GifTiming ReadTiming(const std::filesystem::path& file);

// ImageMagick's coalesced frames as RGBA with the delays, reduced to what a viewer sees over time:
// fully transparent pixels count as one colour, and a frame equal to the one before it only
// lengthens that one's showing.
struct Showing {
  std::vector<std::uint8_t> Rgba;
  int Delay = 0;
};
struct Appearance {
  int Width = 0, Height = 0;
  std::vector<Showing> Shows;
};
Appearance CoalescedAppearance(const std::filesystem::path& file);

}  // namespace cleanup_test
