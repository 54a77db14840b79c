#pragma once
// Colour tables: the up to 256 colours a frame's one-byte pixels refer to. The image's global table
// belongs to its header, every frame has a local one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/graphic.h"
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gdi/types.h"

class TGIFHeader;
class TGIFSubImage;
class TGIFImage;

// One colour as stored in the file: red, green, blue.
struct TGIFColor {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};
static_assert(sizeof(TGIFColor) == 3);

// A record of the usage histogram.
struct ColorUsage {
  std::int32_t UseCount = 0;
  std::int32_t OldIndex = 0;
};
using TColorUsageHistogram = std::array<ColorUsage, 256>;
// Old index -> new index.
using TColorIndexMap = std::array<std::uint8_t, 256>;
using TGIFColorArray = std::array<TGIFColor, 256>;

// Sorts positions left..right by UseCount, largest first, with the codec's own quicksort. Its order
// of equal counts decides the bytes of written files, so std::sort cannot stand in for it.
void SortUsageRecords(ColorUsage* records, int left, int right);

class TGIFColorMap : public TPersistent {
public:
  static constexpr int MaxColors = 256;

  TGIFColorMap() = default;
  ~TGIFColorMap() override = default;
  TGIFColorMap(const TGIFColorMap&) = delete;
  TGIFColorMap& operator=(const TGIFColorMap&) = delete;

  std::string ClassName() const override { return "TGIFColorMap"; }

  static TGIFColor ColorToTriplet(TColor color);
  static TColor TripletToColor(const TGIFColor& triplet);

  // Frees the storage; both counts 0, not sorted. No TableChanged.
  void ClearTable();
  // Grows the storage to 16, or to n rounded up to a multiple of 32 (at most 256); never shrinks.
  void SetAllocatedCount(int n);
  // "Color table overflow" on a full table; never looks for an equal colour.
  int AppendColor(TColor color);
  // Unsorted tables are searched from the top (the highest index wins), sorted ones from 0.
  int FindColor(TColor color) const;
  int FindOrAppendColor(TColor color);
  // "Invalid color index" outside the table; pixels are not touched.
  void RemoveColor(int index);
  // Outside the table: a warning "Invalid color index" and entry 0, or "Color table is empty".
  TColor ColorAt(int index);
  int TableBits() const;
  // 2^TableBits triplets: the colours, then black padding. Nothing for an empty table.
  void WriteTable(TStream& stream) const;
  // Reads count triplets; padding of the file becomes colours. Never marked sorted.
  void ReadTable(TStream& stream, int count);

  void LoadFromPalette(HPALETTE palette);
  void LoadFromColorArray(const TGIFColorArray& colors, int count);
  void LoadFromRGBQuads(const RGBQUAD* quads, int count);
  // Loads the colour table of the bitmap behind the canvas (a DIB section's device context).
  void LoadFromDIBSection(TCanvas& dc);
  // 0 for an empty table; otherwise a new palette (PC_NOCOLLAPSE entries) that the caller owns.
  HPALETTE CreatePaletteHandle() const;

  void Assign(const TPersistent* source) final { AssignFrom(source); }
  virtual void AssignFrom(const TPersistent* source);

  virtual void ReportWarning(std::uint8_t severity, const std::string& message) = 0;
  virtual void CountUsage(TColorUsageHistogram& histogram) = 0;
  virtual void RemapPixels(const TColorIndexMap& map) = 0;
  // Sorts by use, most used first, renumbers the pixels and drops the unused colours at the end.
  virtual bool SortByUsage() = 0;
  // Drops the cached palette of the table's owner.
  virtual void TableChanged() = 0;

  int ColorCount() const { return colorCount_; }
  int AllocatedCount() const { return allocatedCount_; }
  bool SortedByUsage() const { return sortedByUsage_; }
  // The colour-table merge installs a table that is in usage order already and says so.
  void SetSortedByUsage(bool value) { sortedByUsage_ = value; }
  // The ColorCount triplets in use (AllocatedCount are stored); null while nothing is allocated.
  const TGIFColor* Entries() const { return entries_.empty() ? nullptr : entries_.data(); }
  TGIFColor* Entries() { return entries_.empty() ? nullptr : entries_.data(); }

protected:
  // The body of both SortByUsage operations.
  bool ApplyUsageSort();
  // Sets up the first ColorCount records: OldIndex = position, UseCount = 0; the rest zeroed.
  void ResetHistogram(TColorUsageHistogram& histogram) const;

private:
  std::vector<TGIFColor> entries_;  // AllocatedCount triplets
  int colorCount_ = 0;
  int allocatedCount_ = 0;
  bool sortedByUsage_ = false;
};

// The image's global table; it counts and remaps the frames whose local table is empty.
class TGIFGlobalColorMap : public TGIFColorMap {
public:
  explicit TGIFGlobalColorMap(TGIFHeader* ownerHeader) : ownerHeader_(ownerHeader) {}
  ~TGIFGlobalColorMap() override;
  std::string ClassName() const override { return "TGIFGlobalColorMap"; }

  void ReportWarning(std::uint8_t severity, const std::string& message) override;
  void CountUsage(TColorUsageHistogram& histogram) override;
  void RemapPixels(const TColorIndexMap& map) override;
  bool SortByUsage() override;
  void TableChanged() override;

  TGIFHeader* OwnerHeader() const { return ownerHeader_; }
  TGIFImage* OwnerImage() const;

private:
  TGIFHeader* const ownerHeader_;  // not owned
};

// A frame's own table.
class TGIFLocalColorMap : public TGIFColorMap {
public:
  explicit TGIFLocalColorMap(TGIFSubImage* ownerFrame) : ownerFrame_(ownerFrame) {}
  ~TGIFLocalColorMap() override;
  std::string ClassName() const override { return "TGIFLocalColorMap"; }

  void ReportWarning(std::uint8_t severity, const std::string& message) override;
  void CountUsage(TColorUsageHistogram& histogram) override;
  void RemapPixels(const TColorIndexMap& map) override;
  bool SortByUsage() override;
  void TableChanged() override;

  TGIFSubImage* OwnerFrame() const { return ownerFrame_; }

private:
  TGIFSubImage* const ownerFrame_;  // not owned
};
