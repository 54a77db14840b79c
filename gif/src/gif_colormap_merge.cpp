// The colour-table merge: all frames end on one global table of at most 256 colours, ordered by
// use, with a black entry for transparency when some frame needs one.
#include "gif/gif_colormap_merge.h"

#include <algorithm>
#include <cstdlib>

#include "gdi/exceptions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

TGIFColor ColorTally::Triplet() const {
  return TGIFColor{static_cast<std::uint8_t>(TallyColor & 0xFF), static_cast<std::uint8_t>((TallyColor >> 8) & 0xFF),
                   static_cast<std::uint8_t>((TallyColor >> 16) & 0xFF)};
}

std::int64_t CompareByUses(const ColorTally& a, const ColorTally& b) { return b.Uses - a.Uses; }

std::int64_t CompareByColor(const ColorTally& a, const ColorTally& b) {
  return std::int64_t(b.TallyColor) - std::int64_t(a.TallyColor);
}

int ColorDistance(const TGIFColor& a, const TGIFColor& b) {
  return std::abs(int(a.Red) - int(b.Red)) + std::abs(int(a.Green) - int(b.Green)) +
         std::abs(int(a.Blue) - int(b.Blue));
}

namespace {

// Sorts the references by a key, largest first, with the codec's usage quicksort, so that equal keys
// end in the order every other sort of the codec gives them. The quicksort looks at its keys only
// through comparisons, so each key is replaced by its rank among the distinct keys: that fits the
// 32-bit records and leaves the order the sort produces exactly as with the keys themselves.
template <class Key>
void SortTallies(std::vector<ColorTally*>& list, Key key) {
  const int n = static_cast<int>(list.size());
  if (n < 2) return;
  std::vector<std::int64_t> keys(n);
  for (int i = 0; i < n; ++i) keys[i] = key(*list[i]);
  std::vector<std::int64_t> distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<ColorUsage> records(n);
  for (int i = 0; i < n; ++i) {
    records[i].UseCount =
        static_cast<std::int32_t>(std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
    records[i].OldIndex = i;
  }
  SortUsageRecords(records.data(), 0, n - 1);
  std::vector<ColorTally*> sorted(n);
  for (int i = 0; i < n; ++i) sorted[i] = list[records[i].OldIndex];
  list.swap(sorted);
}

std::int64_t UsesKey(const ColorTally& t) { return t.Uses; }
std::int64_t ColorKey(const ColorTally& t) { return t.TallyColor; }

ColorTally& SurvivorOf(ColorTally& tally) {
  ColorTally* t = &tally;
  while (t->Survivor) t = t->Survivor;
  return *t;
}

}  // namespace

THistogram::THistogram(TGIFColorMap& table) : TallyCount(table.ColorCount()), SourceTable(&table) {
  Tallies.resize(TallyCount);
  TallyOrder.reserve(TallyCount);
  const TGIFColor* colors = table.Entries();
  for (int i = 0; i < TallyCount; ++i) {
    ColorTally& t = Tallies[i];
    t.SourceIndex = i;
    t.TallyColor = std::uint32_t(colors[i].Red) | (std::uint32_t(colors[i].Green) << 8) |
                   (std::uint32_t(colors[i].Blue) << 16);
    TallyOrder.push_back(&t);
  }
}

bool THistogram::CountFrame(TGIFSubImage* frame) {
  if (frame->IsEmpty()) return false;
  CountedFrames.push_back(frame);
  const bool transparent = frame->HasTransparency();
  const std::uint8_t t = transparent ? frame->ControlExtension()->TransparentIndex() : 0;
  bool occurs = false;
  bool strayPixel = false;
  std::uint8_t* pixels = frame->PixelData();
  const std::int64_t size = frame->PixelDataSize();
  for (std::int64_t i = 0; i < size; ++i) {
    std::uint8_t& p = pixels[i];
    if (transparent && p == t) {
      occurs = true;
      continue;
    }
    if (p >= TallyCount) {
      p = 0;
      strayPixel = true;
    }
    ++Tallies[p].Uses;
  }
  // One warning per frame says it; one per pixel would only repeat it.
  if (strayPixel) frame->ReportWarning(1, gifmsg::ColorNotInTable);
  if (transparent && !occurs) {
    frame->ControlExtension()->SetTransparentIndex(0);
    frame->ControlExtension()->SetTransparencyOn(false);
  }
  return occurs;
}

int THistogram::KeepUsed() {
  SortTallies(TallyOrder, UsesKey);
  for (std::size_t i = 0; i < TallyOrder.size(); ++i) {
    if (TallyOrder[i]->Uses != 0) continue;
    for (std::size_t k = i; k < TallyOrder.size(); ++k) TallyOrder[k]->Uses = -1;
    TallyCount = static_cast<std::int32_t>(i);
    TallyOrder.resize(i);
    break;
  }
  return TallyCount;
}

void THistogram::Renumber(bool useTransparency, std::uint8_t newTransparentIndex) {
  TColorIndexMap map{};
  for (const ColorTally* t : TallyOrder) map[t->SourceIndex] = static_cast<std::uint8_t>(t->TargetIndex);
  for (TGIFSubImage* frame : CountedFrames) {
    const bool transparent = frame->HasTransparency() && useTransparency;
    std::uint8_t t = 0;
    if (transparent) {
      t = frame->ControlExtension()->TransparentIndex();
      frame->ControlExtension()->SetTransparentIndex(newTransparentIndex);
    }
    std::uint8_t* pixels = frame->PixelData();
    const std::int64_t size = frame->PixelDataSize();
    for (std::int64_t i = 0; i < size; ++i) {
      std::uint8_t& p = pixels[i];
      p = (transparent && p == t) ? newTransparentIndex : map[p];
    }
  }
}

TColorMapOptimizer::TColorMapOptimizer(TGIFImage* image) : TargetImage(image) {}

void TColorMapOptimizer::GatherHistograms() {
  UsesTransparency = false;
  TGIFImageList& frames = TargetImage->FrameList();
  TGIFGlobalColorMap& global = TargetImage->GlobalColorTable();
  if (global.ColorCount() > 0) {
    auto histogram = std::make_unique<THistogram>(global);
    for (int i = 0; i < frames.ItemCount(); ++i) {
      TGIFSubImage* frame = frames.FrameAt(i);
      if (frame->LocalColorTable().ColorCount() == 0 && !frame->IsEmpty())
        UsesTransparency = histogram->CountFrame(frame) || UsesTransparency;
    }
    if (!histogram->CountedFrames.empty()) {
      globalHistogram_ = histogram.get();
      Histograms.push_back(std::move(histogram));
    }
  }
  for (int i = 0; i < frames.ItemCount(); ++i) {
    TGIFSubImage* frame = frames.FrameAt(i);
    if (frame->LocalColorTable().ColorCount() == 0 || frame->IsEmpty()) continue;
    Histograms.push_back(std::make_unique<THistogram>(frame->LocalColorTable()));
    UsesTransparency = Histograms.back()->CountFrame(frame) || UsesTransparency;
  }
}

void TColorMapOptimizer::JoinDuplicates() {
  if (Pool.empty()) throw EListError("List index out of bounds (0)");
  SortTallies(Pool, ColorKey);
  ColorTally* survivor = Pool[0];
  for (std::size_t i = 1; i < Pool.size(); ++i) {
    ColorTally* t = Pool[i];
    if (t->TallyColor == survivor->TallyColor) {
      survivor->Uses += t->Uses;
      t->Uses = 0;
      t->Survivor = survivor;
    } else {
      survivor = t;
    }
  }
}

void TColorMapOptimizer::ChooseColors() {
  SortTallies(Pool, UsesKey);
  const std::size_t limit = UsesTransparency ? 255 : 256;
  std::size_t kept = 0;
  while (kept < Pool.size() && kept < limit && Pool[kept]->Uses != 0) ++kept;
  KeptCount = static_cast<std::int32_t>(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    Pool[i]->TargetIndex = static_cast<std::int32_t>(i);
    KeptColors[i] = Pool[i]->Triplet();
  }
  for (std::size_t i = kept; i < Pool.size(); ++i) {
    ColorTally* t = Pool[i];
    if (t->Uses == 0) {
      t->TargetIndex = SurvivorOf(*t).TargetIndex;
      continue;
    }
    // The kept colour at the smallest sum of component differences; among equally near ones the
    // first, which is the more used.
    const TGIFColor color = t->Triplet();
    int best = 765;
    std::size_t bestPosition = 0;
    for (std::size_t k = 0; k < kept; ++k) {
      const int distance = ColorDistance(KeptColors[k], color);
      if (distance < best) {
        best = distance;
        bestPosition = k;
      }
    }
    t->TargetIndex = static_cast<std::int32_t>(bestPosition);
  }
  if (UsesTransparency) {
    TransparentSlot = static_cast<std::uint8_t>(KeptCount);
    KeptColors[KeptCount] = TGIFColor{0, 0, 0};
    ++KeptCount;
  }
}

std::uint8_t TColorMapOptimizer::MergedBackgroundIndex() {
  const std::uint8_t old = TargetImage->FileHeader().BackgroundIndex;
  if (!hadBackground_) {
    const int written = 1 << BitsForColors(KeptCount);
    return written < 256 ? static_cast<std::uint8_t>(written) : old;
  }
  if (globalHistogram_ && globalHistogram_->Tallies[old].Uses >= 0 && globalHistogram_->Tallies[old].TargetIndex < 256)
    return static_cast<std::uint8_t>(globalHistogram_->Tallies[old].TargetIndex);
  // A background colour that no pixel uses: the same colour when it is kept anyway, else, when a
  // frame shows the background and there is room, a last entry of its own, else the nearest colour.
  const int kept = UsesTransparency ? KeptCount - 1 : KeptCount;
  for (int k = 0; k < kept; ++k)
    if (KeptColors[k] == backgroundColor_) return static_cast<std::uint8_t>(k);
  bool disposesToBackground = false;
  TGIFImageList& frames = TargetImage->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    const TGIFGraphicControlExtension* control = frames.FrameAt(i)->ControlExtension();
    disposesToBackground = disposesToBackground || (control && control->DisposalMethod() == TGIFDisposal::ToBackground);
  }
  if (disposesToBackground && KeptCount < TGIFColorMap::MaxColors) {
    KeptColors[KeptCount] = backgroundColor_;
    return static_cast<std::uint8_t>(KeptCount++);
  }
  int best = 766, bestIndex = 0;
  for (int k = 0; k < kept; ++k) {
    const int distance = ColorDistance(KeptColors[k], backgroundColor_);
    if (distance < best) {
      best = distance;
      bestIndex = k;
    }
  }
  return static_cast<std::uint8_t>(bestIndex);
}

void TColorMapOptimizer::InstallColors() {
  TGIFImageList& frames = TargetImage->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) frames.FrameAt(i)->LocalColorTable().ClearTable();
  TGIFGlobalColorMap& global = TargetImage->GlobalColorTable();
  // Frames disposed to the background show the header's background colour, so it keeps naming the
  // same colour in the merged table.
  const std::uint8_t background = MergedBackgroundIndex();
  global.LoadFromColorArray(KeptColors, KeptCount);
  global.SetSortedByUsage(true);
  TargetImage->FileHeader().BackgroundIndex = background;
}

void TColorMapOptimizer::Execute() {
  TargetImage->StopAllPainters();
  TThreadListLock<TGIFPainter> painterLock(TargetImage->PainterList());

  TGIFGlobalColorMap& global = TargetImage->GlobalColorTable();
  const std::uint8_t background = TargetImage->FileHeader().BackgroundIndex;
  hadBackground_ = background < global.ColorCount();
  if (hadBackground_) backgroundColor_ = global.Entries()[background];
  GatherHistograms();
  std::size_t total = 0;
  for (auto& h : Histograms) total += static_cast<std::size_t>(h->KeepUsed());
  Pool.clear();
  Pool.reserve(total);
  for (auto& h : Histograms) Pool.insert(Pool.end(), h->TallyOrder.begin(), h->TallyOrder.end());
  // Nothing of the image has changed when the pool is empty: counting only resets stray pixels and
  // unused transparency, and either means some pixel was counted.
  JoinDuplicates();
  ChooseColors();
  InstallColors();
  for (auto& h : Histograms) h->Renumber(UsesTransparency, TransparentSlot);

  TGIFImageList& frames = TargetImage->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    TGIFSubImage* frame = frames.FrameAt(i);
    frame->FreeRenderedBitmap();
    frame->SetFramePalette(0);
  }
}

void TGIFImage::MergeColorTables() {
  TColorMapOptimizer optimizer(this);
  optimizer.Execute();
}
