/*
 * Holds a GIF colour table as RGB triplets and moves it between GIF streams, Windows palettes,
 * RGBQUAD arrays and the colour table of a context's bitmap. The base map keeps the entries, a
 * colour count, an allocated count that only grows until ClearTable, and a sorted-by-usage flag
 * that changes how FindColor searches. Each load, append or removal ends in TableChanged, which
 * the global and local subclasses turn into clearing the image's or the frame's palette handle.
 * The usage sort counts pixels through the subclass's CountUsage, reorders entries by falling use,
 * rewrites pixels through RemapPixels and drops colours no pixel uses.
 */
#include "gif/gif_colormap.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_header.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

// ---------------------------------------------------------------------------------------------------
// Conversions

TGIFColor TGIFColorMap::ColorToTriplet(TColor color) {
  // TColor keeps red in the low byte, green in the next and blue in the third; for example
  // 0x00336699 gives red 0x99, green 0x66, blue 0x33.
  const auto c = static_cast<std::uint32_t>(color);
  return TGIFColor{static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
                   static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

TColor TGIFColorMap::TripletToColor(const TGIFColor& triplet) {
  // The inverse of ColorToTriplet: red 0x99, green 0x66, blue 0x33 gives 0x99 + 0x66*256 +
  // 0x33*65536 = 0x00336699.
  return static_cast<TColor>(triplet.Red + triplet.Green * 256 + triplet.Blue * 65536);
}

// ---------------------------------------------------------------------------------------------------
// Table operations

void TGIFColorMap::ClearTable() {
  entries_.clear();
  entries_.shrink_to_fit();
  colorCount_ = 0;
  allocatedCount_ = 0;
  sortedByUsage_ = false;
}

// Storage never shrinks here; a request grows it to 16 slots, or to the next multiple of 32 above
// 16 (17 gives 32, 40 gives 64), capped at MaxColors.
void TGIFColorMap::SetAllocatedCount(int n) {
  if (n < allocatedCount_) return;
  int count = n <= 16 ? 16 : ((n + 31) / 32) * 32;
  count = std::min(count, MaxColors);
  allocatedCount_ = count;
  entries_.resize(static_cast<std::size_t>(count));
}

int TGIFColorMap::AppendColor(TColor color) {
  if (colorCount_ >= MaxColors) RaiseGIFError(gifmsg::ColorTableOverflow);
  // Growing one colour at a time still reallocates only at the 16/32 steps of SetAllocatedCount.
  if (colorCount_ >= allocatedCount_) SetAllocatedCount(colorCount_ + 1);
  entries_[static_cast<std::size_t>(colorCount_)] = ColorToTriplet(color);
  const int index = colorCount_++;
  sortedByUsage_ = false;
  TableChanged();
  return index;
}

int TGIFColorMap::FindColor(TColor color) const {
  const TGIFColor wanted = ColorToTriplet(color);
  // A usage-sorted table is searched from the front, so among duplicates the more used one is
  // found; otherwise the last duplicate wins.
  if (sortedByUsage_) {
    for (int i = 0; i < colorCount_; ++i)
      if (entries_[static_cast<std::size_t>(i)] == wanted) return i;
  } else {
    for (int i = colorCount_ - 1; i >= 0; --i)
      if (entries_[static_cast<std::size_t>(i)] == wanted) return i;
  }
  return -1;
}

int TGIFColorMap::FindOrAppendColor(TColor color) {
  const int index = FindColor(color);
  return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
  if (index < 0 || index >= colorCount_) RaiseGIFError(gifmsg::InvalidColorIndex);
  --colorCount_;
  // Entries above the removed one move down one place, so every later colour's index drops by one.
  std::copy(entries_.begin() + index + 1, entries_.begin() + colorCount_ + 1, entries_.begin() + index);
  sortedByUsage_ = false;
  TableChanged();
}

TColor TGIFColorMap::ColorAt(int index) {
  // An index out of range is reported at severity 1 and then read as entry 0; only an empty table,
  // with no entry 0, raises.
  if (index < 0 || index >= colorCount_) {
    ReportWarning(1, gifmsg::InvalidColorIndex);
    if (colorCount_ == 0) RaiseGIFError(gifmsg::ColorTableEmpty);
    index = 0;
  }
  return TripletToColor(entries_[static_cast<std::size_t>(index)]);
}

int TGIFColorMap::TableBits() const { return BitsForColors(colorCount_); }

void TGIFColorMap::WriteTable(TStream& stream) const {
  if (colorCount_ == 0) return;
  // The written table is padded to a power of two: 5 colours give TableBits 3, so 8 slots and 24
  // bytes, the last three triplets value-initialised.
  const int slots = 1 << TableBits();
  std::vector<TGIFColor> bytes(static_cast<std::size_t>(slots));
  std::copy(entries_.begin(), entries_.begin() + colorCount_, bytes.begin());
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(slots) * 3);
}

void TGIFColorMap::ReadTable(TStream& stream, int count) {
  ClearTable();
  count = std::clamp(count, 0, MaxColors);
  SetAllocatedCount(count);
  // The colour count is set only after the read succeeds, so a short stream raises with the table
  // still holding no colours.
  ReadExactly(stream, entries_.data(), static_cast<std::int64_t>(count) * 3);
  colorCount_ = count;
}

// ---------------------------------------------------------------------------------------------------
// Windows structures

void TGIFColorMap::LoadFromPalette(HPALETTE palette) {
  ClearTable();
  PALETTEENTRY buffer[256];
  // Anything past MaxColors is ignored; a palette with no entries leaves the table empty.
  const int n = std::clamp(GetPaletteEntries(palette, 0, 256, buffer), 0, MaxColors);
  if (n == 0) return;
  SetAllocatedCount(n);
  for (int i = 0; i < n; ++i)
    entries_[static_cast<std::size_t>(i)] = TGIFColor{buffer[i].peRed, buffer[i].peGreen, buffer[i].peBlue};
  colorCount_ = n;
  TableChanged();
}

void TGIFColorMap::LoadFromColorArray(const TGIFColorArray& colors, int count) {
  ClearTable();
  count = std::clamp(count, 0, MaxColors);
  if (count == 0) return;
  SetAllocatedCount(count);
  colorCount_ = count;
  std::copy(colors.begin(), colors.begin() + count, entries_.begin());
  TableChanged();
}

void TGIFColorMap::LoadFromRGBQuads(const RGBQUAD* quads, int count) {
  ClearTable();
  count = std::clamp(count, 0, MaxColors);
  if (count == 0 || !quads) return;
  SetAllocatedCount(count);
  for (int i = 0; i < count; ++i)
    entries_[static_cast<std::size_t>(i)] = TGIFColor{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue};
  colorCount_ = count;
  TableChanged();
}

void TGIFColorMap::LoadFromDIBSection(TCanvas& dc) {
  ClearTable();
  // The colour table of the bitmap selected into the context, as GetDIBColorTable hands it out.
  std::vector<RGBQUAD> quads;
  if (const TBitmap* bitmap = dc.Target()) quads = bitmap->ColorTable();
  const int n = static_cast<int>(std::min<std::size_t>(quads.size(), MaxColors));
  try {
    LoadFromRGBQuads(quads.data(), n);
  } catch (...) {
    // TableChanged runs on the failing path too, so the owner drops its palette after the table
    // was cleared even when the load raises.
    TableChanged();
    throw;
  }
  TableChanged();
}

HPALETTE TGIFColorMap::CreatePaletteHandle() const {
  // No palette handle exists for an empty table: 0 is returned.
  if (colorCount_ == 0) return 0;
  std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(colorCount_));
  for (int i = 0; i < colorCount_; ++i) {
    const TGIFColor& c = entries_[static_cast<std::size_t>(i)];
    // PC_NOCOLLAPSE asks the system to give each entry its own slot rather than mapping it onto a
    // matching system palette entry.
    entries[static_cast<std::size_t>(i)] = PALETTEENTRY{c.Red, c.Green, c.Blue, PC_NOCOLLAPSE};
  }
  return CreatePalette(entries);
}

void TGIFColorMap::AssignFrom(const TPersistent* source) {
  const auto* other = dynamic_cast<const TGIFColorMap*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a map to itself must stop here: ClearTable would empty the source before it is
  // copied.
  if (other == this) return;
  ClearTable();
  allocatedCount_ = other->allocatedCount_;
  colorCount_ = other->colorCount_;
  sortedByUsage_ = other->sortedByUsage_;
  entries_.assign(static_cast<std::size_t>(allocatedCount_), TGIFColor{});
  std::copy(other->entries_.begin(), other->entries_.begin() + colorCount_, entries_.begin());
  TableChanged();
}

// ---------------------------------------------------------------------------------------------------
// Usage sort

void SortUsageRecords(ColorUsage* records, int left, int right) {
  // The codec's quicksort, kept step for step: its order of equal counts is part of the output.
  for (;;) {
    // The sort is descending: records with more uses than the pivot move left, fewer move right;
    // the left part recurses and the right part is handled by the loop.
    const int pivot = records[(left + right) / 2].UseCount;
    int i = left, j = right;
    do {
      while (records[i].UseCount > pivot) ++i;
      while (records[j].UseCount < pivot) --j;
      if (i <= j) {
        std::swap(records[i], records[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j) SortUsageRecords(records, left, j);
    left = i;
    if (i >= right) return;
  }
}

void TGIFColorMap::ResetHistogram(TColorUsageHistogram& histogram) const {
  // Every record starts at zero uses and names its own index, so counts past ColorCount stay zero
  // and their indexes are not reordered.
  for (int i = 0; i < MaxColors; ++i) histogram[static_cast<std::size_t>(i)] = ColorUsage{0, i};
}

bool TGIFColorMap::ApplyUsageSort() {
  if (colorCount_ <= 1) return false;
  sortedByUsage_ = true;

  TColorUsageHistogram histogram;
  CountUsage(histogram);
  // Only the first ColorCount records are sorted; the rest keep their own indexes.
  SortUsageRecords(histogram.data(), 0, colorCount_ - 1);

  bool inOrder = true;
  for (int i = 0; i < colorCount_; ++i)
    if (histogram[static_cast<std::size_t>(i)].OldIndex != i) inOrder = false;
  // Already in order: pixels and entries stay as they are and no colour is trimmed.
  if (inOrder) return true;

  // Pixel values at or above ColorCount were counted nowhere; they map to themselves, so they stay.
  TColorIndexMap map;
  for (int i = 0; i < MaxColors; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < colorCount_; ++i)
    map[static_cast<std::size_t>(histogram[static_cast<std::size_t>(i)].OldIndex)] = static_cast<std::uint8_t>(i);
  RemapPixels(map);

  TGIFColor saved[256];
  std::copy(entries_.begin(), entries_.begin() + colorCount_, saved);
  // Each colour moves to where its pixels now point; in the example the entries become colour 2,
  // colour 0, colour 1.
  for (int i = 0; i < colorCount_; ++i) entries_[map[static_cast<std::size_t>(i)]] = saved[i];

  int newCount = colorCount_;
  for (int i = 0; i < colorCount_; ++i) {
    // The records are in falling order, so the first zero count ends the used colours; the example
    // keeps 2 and drops the unused colour 1.
    if (histogram[static_cast<std::size_t>(i)].UseCount == 0) {
      newCount = i;
      break;
    }
  }
  colorCount_ = newCount;
  TableChanged();
  return true;
}

// Counts the frame's pixel bytes into the first ColorCount records.
static void CountFramePixels(const TGIFSubImage& frame, TColorUsageHistogram& histogram, int colorCount) {
  const std::uint8_t* p = frame.PixelData();
  const std::int64_t n = frame.PixelDataSize();
  if (!p) return;
  std::int64_t counts[256] = {};
  // Every byte value is counted, but only those naming a table entry reach the histogram; counts
  // are capped so UseCount never passes INT32_MAX.
  for (std::int64_t i = 0; i < n; ++i) ++counts[p[i]];
  for (int i = 0; i < colorCount; ++i)
    histogram[static_cast<std::size_t>(i)].UseCount += static_cast<std::int32_t>(
        std::min<std::int64_t>(counts[i], INT32_MAX - histogram[static_cast<std::size_t>(i)].UseCount));
}

static void RemapFramePixels(TGIFSubImage& frame, const TColorIndexMap& map) {
  std::uint8_t* p = frame.PixelData();
  const std::int64_t n = frame.PixelDataSize();
  if (p)
    for (std::int64_t i = 0; i < n; ++i) p[i] = map[p[i]];
  if (frame.HasTransparency()) {
    TGIFGraphicControlExtension* control = frame.ControlExtension();
    // The transparent index goes through the same map, so it keeps naming the same colour.
    control->SetTransparentIndex(map[control->TransparentIndex()]);
  }
}

// ---------------------------------------------------------------------------------------------------
// TGIFGlobalColorMap

TGIFGlobalColorMap::~TGIFGlobalColorMap() {
  // The base destructor cannot reach TableChanged, and the image must not keep a palette made from
  // this table.
  ClearTable();
  // A destructor must not let an exception escape, so one from the owner's palette reset is
  // swallowed.
  try {
    TableChanged();
  } catch (...) {
  }
}

// Without a header, or a header without an image, warnings, counting and remapping all do nothing.
TGIFImage* TGIFGlobalColorMap::OwnerImage() const { return ownerHeader_ ? ownerHeader_->OwnerImage() : nullptr; }

void TGIFGlobalColorMap::ReportWarning(std::uint8_t severity, const std::string& message) {
  if (TGIFImage* image = OwnerImage()) image->HandleWarning(this, severity, message);
}

void TGIFGlobalColorMap::CountUsage(TColorUsageHistogram& histogram) {
  ResetHistogram(histogram);
  TGIFImage* image = OwnerImage();
  if (!image) return;
  TGIFImageList& frames = image->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    TGIFSubImage* frame = frames.FrameAt(i);
    // Only frames whose active table is this object are counted, compared by address, so frames
    // drawing with their own local table do not count.
    if (&frame->ActiveColorTable() == this) CountFramePixels(*frame, histogram, ColorCount());
  }
}

void TGIFGlobalColorMap::RemapPixels(const TColorIndexMap& map) {
  TGIFImage* image = OwnerImage();
  if (!image) return;
  TGIFImageList& frames = image->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    TGIFSubImage* frame = frames.FrameAt(i);
    if (&frame->ActiveColorTable() == this) RemapFramePixels(*frame, map);
  }
}

bool TGIFGlobalColorMap::SortByUsage() {
  TGIFImage* image = OwnerImage();
  // A table with no image or no frames is left unsorted and reports false.
  if (!image || image->FrameList().ItemCount() == 0) return false;
  return ApplyUsageSort();
}

void TGIFGlobalColorMap::TableChanged() {
  if (TGIFImage* image = OwnerImage()) image->SetImagePalette(0);
}

// ---------------------------------------------------------------------------------------------------
// TGIFLocalColorMap

TGIFLocalColorMap::~TGIFLocalColorMap() {
  ClearTable();
  // Swallowed for the same reason as in the global map's destructor.
  try {
    TableChanged();
  } catch (...) {
  }
}

void TGIFLocalColorMap::ReportWarning(std::uint8_t severity, const std::string& message) {
  if (ownerFrame_ && ownerFrame_->OwnerImage()) ownerFrame_->OwnerImage()->HandleWarning(this, severity, message);
}

void TGIFLocalColorMap::CountUsage(TColorUsageHistogram& histogram) {
  ResetHistogram(histogram);
  // Only the owning frame's pixels count; with no owning frame every count stays zero.
  if (ownerFrame_) CountFramePixels(*ownerFrame_, histogram, ColorCount());
}

void TGIFLocalColorMap::RemapPixels(const TColorIndexMap& map) {
  if (ownerFrame_) RemapFramePixels(*ownerFrame_, map);
}

bool TGIFLocalColorMap::SortByUsage() { return ApplyUsageSort(); }

void TGIFLocalColorMap::TableChanged() {
  if (ownerFrame_) ownerFrame_->SetFramePalette(0);
}
