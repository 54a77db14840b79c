#pragma once
// Gives all frames of an image one shared global colour table of at most 256 colours: every table's
// used colours are counted and pooled, equal colours joined, the most used kept, each dropped colour
// sent to the nearest kept one, and every counted frame renumbered.
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gif_colormap.h"

class TGIFImage;
class TGIFSubImage;

// One colour of one table.
struct ColorTally {
  // Pixels counted for the colour; -1 for a colour found unused; 0 once it was joined into an equal
  // colour. 64 bits: one image can hold more pixels of a colour than 32 bits count.
  std::int64_t Uses = 0;
  std::int32_t SourceIndex = 0;  // index in its own table
  std::int32_t TargetIndex = 256;  // index in the merged table; 256 until chosen
  // red + green * 256 + blue * 65536
  std::uint32_t TallyColor = 0;
  // The record this one was joined into (not owned); none while it stands for itself.
  ColorTally* Survivor = nullptr;

  TGIFColor Triplet() const;
};

// The counted use of one colour table by the frames that show it.
class THistogram {
public:
  explicit THistogram(TGIFColorMap& table);

  // Counts the frame's pixels (an empty frame is skipped: false). A pixel beyond the table becomes 0
  // with the warning "Color not in color table"; transparency that no pixel uses is switched off.
  // True when the frame's transparent colour occurs.
  bool CountFrame(TGIFSubImage* frame);
  // Keeps the used colours, most used first; returns how many there are.
  int KeepUsed();
  // Rewrites the counted frames' pixels to the merged table.
  void Renumber(bool useTransparency, std::uint8_t newTransparentIndex);

  std::vector<ColorTally> Tallies;      // one per colour of the table, in index order
  std::int32_t TallyCount = 0;
  TGIFColorMap* SourceTable = nullptr;  // not owned
  std::vector<ColorTally*> TallyOrder;  // into Tallies
  std::vector<TGIFSubImage*> CountedFrames;  // not owned
};

class TColorMapOptimizer {
public:
  explicit TColorMapOptimizer(TGIFImage* image);
  TColorMapOptimizer(const TColorMapOptimizer&) = delete;
  TColorMapOptimizer& operator=(const TColorMapOptimizer&) = delete;

  // The whole merge. An image without any used colour fails with the list error "List index out of
  // bounds (0)" and is left unchanged.
  void Execute();

  TGIFImage* TargetImage = nullptr;  // not owned
  std::vector<std::unique_ptr<THistogram>> Histograms;
  std::vector<ColorTally*> Pool;
  TGIFColorArray KeptColors{};
  std::int32_t KeptCount = 0;
  bool UsesTransparency = false;
  std::uint8_t TransparentSlot = 0;

private:
  void GatherHistograms();
  void JoinDuplicates();
  void ChooseColors();
  void InstallColors();
  // The header's background index for the merged table: the background colour's new place (an
  // unused one may take a last entry), or, when the image named no background colour, an index
  // beyond the table written.
  std::uint8_t MergedBackgroundIndex();

  THistogram* globalHistogram_ = nullptr;  // the global table's, when it counted a frame; in Histograms
  bool hadBackground_ = false;             // the background index named a colour of the global table
  TGIFColor backgroundColor_{};
};

// Both order largest first; the sign of the result says which comes first.
std::int64_t CompareByUses(const ColorTally& a, const ColorTally& b);
std::int64_t CompareByColor(const ColorTally& a, const ColorTally& b);
// Sums of absolute component differences: the distance by which a dropped colour finds its
// replacement.
int ColorDistance(const TGIFColor& a, const TGIFColor& b);
