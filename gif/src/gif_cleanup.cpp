// The frame clean-up: makes an animation smaller before it is written. Every pass keeps what the
// animation shows; where a shortcut could change the picture (a disposal that clears an area, a
// frame shown over a disposed one), the pass leaves the frame alone.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gif/gif_cleanup.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"
#include "gif_progress_ending.h"

bool ByteOccurs(const std::uint8_t* buffer, std::uint8_t value, std::int64_t count) {
  if (buffer == nullptr || count <= 0) return false;
  return std::memchr(buffer, value, static_cast<std::size_t>(count)) != nullptr;
}

namespace {

TGIFDisposal DisposalOf(const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.ControlExtension();
  return control ? control->DisposalMethod() : TGIFDisposal::None;
}

// True when some pixel of the frame is not the given index.
bool ShowsOtherThan(const TGIFSubImage& frame, std::uint8_t index) {
  const std::uint8_t* pixels = frame.PixelData();
  for (std::int64_t i = 0; i < frame.PixelDataSize(); ++i)
    if (pixels[i] != index) return true;
  return false;
}

// The looping extension of a frame that is about to be deleted goes to the frame that becomes the
// first one, in front of its other extensions, unless that frame has one of its own.
void MoveLoopExtension(TGIFSubImage& from, TGIFSubImage& to) {
  TGIFAppExtNSLoop* loop = nullptr;
  for (int i = 0; i < from.FrameExtensions().ItemCount() && !loop; ++i)
    loop = dynamic_cast<TGIFAppExtNSLoop*>(from.FrameExtensions().ExtensionAt(i));
  if (!loop) return;
  TGIFExtensionList& target = to.FrameExtensions();
  for (int i = 0; i < target.ItemCount(); ++i)
    if (dynamic_cast<TGIFAppExtNSLoop*>(target.ExtensionAt(i))) return;

  auto copy = std::make_unique<TGIFAppExtNSLoop>(&to);
  copy->AppIdentifier = loop->AppIdentifier;
  copy->LoopCount = loop->LoopCount;
  copy->BufferBytes = loop->BufferBytes;
  std::vector<TGIFItem*> others;
  while (target.ItemCount() > 0) {
    TGIFItem* item = target.ItemAt(0);
    target.DetachItem(item);
    others.push_back(item);
  }
  target.AppendItem(copy.get());
  copy.release();
  for (TGIFItem* item : others) target.AppendItem(item);
}

// Whether deleting frame b, once cropped to nothing, leaves the animation showing the same: the
// frame before it must stay on screen unchanged while b would have shown, so it must not be
// disposed; a first frame that is shown for a while is kept.
bool MayDropBlankFrame(TGIFImageList& frames, int b) {
  if (b == 0) {
    const TGIFGraphicControlExtension* control = frames.FrameAt(0)->ControlExtension();
    return control == nullptr || control->FrameDelay() == 0;
  }
  const TGIFSubImage& before = *frames.FrameAt(b - 1);
  if (before.IsEmpty()) return false;
  return !RestoresFrameArea(DisposalOf(before));
}

// Frames disposed to the background show the header's background colour, so after the usage sort
// the background index must still name that colour; when the sort dropped it as unused and some
// frame is disposed to the background, it comes back as a last entry.
void SortGlobalTableKeepingBackground(TGIFImage& image) {
  TGIFGlobalColorMap& table = image.GlobalColorTable();
  std::uint8_t& background = image.FileHeader().BackgroundIndex;
  const bool named = background < table.ColorCount();
  const TColor color = named ? table.ColorAt(background) : clBlack;
  table.SortByUsage();
  if (!named) return;
  const int found = table.FindColor(color);
  if (found >= 0) {
    background = static_cast<std::uint8_t>(found);
    return;
  }
  bool disposesToBackground = false;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i)
    disposesToBackground =
        disposesToBackground || DisposalOf(*image.FrameList().FrameAt(i)) == TGIFDisposal::ToBackground;
  if (disposesToBackground && table.ColorCount() < TGIFColorMap::MaxColors)
    background = static_cast<std::uint8_t>(table.AppendColor(color));
}

}  // namespace

void TGIFImage::CleanUpFrames(TFrameCleanup options, TColorReduction reductionMode, TDitherMode /*ditherKind*/,
                              int /*reductionBits*/) {
  if (IsEmptyImage()) return;

  StopAllPainters();
  TThreadListLock<TGIFPainter> painterLock(PainterList());
  ProgressReport(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::ProgressOptimizing);
  TProgressEnding ending([this](int percent) {
    ProgressReport(this, TProgressStage::psEnding, percent, false, TRect{}, gifmsg::ProgressOptimizing);
  });
  // The arguments are checked before any pass changes the image.
  if (!HasAny(options, CleanupDropRedundant) && HasAny(options, CleanupReduceColors) &&
      reductionMode == ReducePalette)
    RaiseGIFError(gifmsg::InvalidReductionMethod);

  TGIFImageList& frames = FrameList();
  std::int64_t counter = 0;
  const std::int64_t maximum = std::int64_t(6) * frames.ItemCount();
  auto report = [&] {
    int percent = static_cast<int>(RoundHalfEven(double(counter) * 100.0 / double(maximum)));
    percent = std::clamp(percent, 0, 100);
    ProgressReport(this, TProgressStage::psRunning, percent, false, TRect{}, gifmsg::ProgressOptimizing);
  };

  if (HasAny(options, CleanupSortColors)) {
    if (GlobalColorTable().ColorCount() > 0) SortGlobalTableKeepingBackground(*this);
    for (int i = 0; i < frames.ItemCount(); ++i) {
      ++counter;
      TGIFSubImage* frame = frames.FrameAt(i);
      if (frame->LocalColorTable().ColorCount() > 0) {
        frame->LocalColorTable().SortByUsage();
        report();
      }
    }
  }

  if (HasAny(options, CleanupDropRedundant)) {
    for (int i = 0; i < frames.ItemCount(); ++i) {
      ++counter;
      TGIFSubImage* frame = frames.FrameAt(i);
      if (frame->HasTransparency() &&
          !ByteOccurs(frame->PixelData(), frame->ControlExtension()->TransparentIndex(), frame->PixelDataSize())) {
        frame->ControlExtension()->SetTransparencyOn(false);
        report();
      }
    }
    for (int i = 0; i + 1 < frames.ItemCount(); ++i) {
      ++counter;
      TGIFSubImage* frame = frames.FrameAt(i);
      TGIFSubImage* next = frames.FrameAt(i + 1);
      TGIFGraphicControlExtension* control = frame->ControlExtension();
      if (!control) continue;
      if (!RestoresFrameArea(control->DisposalMethod()) || next->HasTransparency()) continue;
      const TRect own = frame->FrameRect();
      TRect overlap;
      if (!IntersectRect(overlap, own, next->FrameRect())) continue;
      report();
      // Only when the next frame covers this one wholly with opaque pixels is this frame's disposal
      // invisible; and the next frame must not restore to what this disposal left behind.
      if (overlap == own && DisposalOf(*next) != TGIFDisposal::ToPrevious)
        control->SetDisposalMethod(TGIFDisposal::None);
    }
  } else {
    counter += std::int64_t(2) * frames.ItemCount();
  }

  if (HasAny(options, CleanupMergeUnchanged)) {
    for (int b = frames.ItemCount() - 1; b >= 1; --b) {
      ++counter;
      int j = b - 1;
      while (j > 0 && DisposalOf(*frames.FrameAt(j)) == TGIFDisposal::ToPrevious) --j;
      frames.FrameAt(b)->MergeWithPrevious(frames.FrameAt(j));
      report();
    }
  } else {
    counter += frames.ItemCount();
  }

  if (HasAny(options, CleanupTrimEdges)) {
    for (int b = frames.ItemCount() - 1; b >= 0; --b) {
      ++counter;
      TGIFSubImage* frame = frames.FrameAt(b);
      if (frame->IsEmpty() || !frame->HasTransparency()) continue;
      // A frame disposed to the background clears its whole rectangle, transparent edges included:
      // cropping it would clear less.
      if (DisposalOf(*frame) == TGIFDisposal::ToBackground) continue;
      const std::uint8_t t = frame->ControlExtension()->TransparentIndex();
      const bool blank = !ShowsOtherThan(*frame, t);
      if (blank && !MayDropBlankFrame(frames, b)) continue;

      const std::uint16_t delay = frame->ControlExtension()->FrameDelay();
      if (blank && b == 0 && frames.ItemCount() > 1) MoveLoopExtension(*frame, *frames.FrameAt(1));
      frame->CropTransparentEdges();
      if (frame->IsEmpty()) {
        if (b > 0) {
          // The frame before stays on screen for both delays; no timing is lost.
          TGIFSubImage* before = frames.FrameAt(b - 1);
          TGIFGraphicControlExtension* control = before->ControlExtension();
          if (!control) {
            auto made = std::make_unique<TGIFGraphicControlExtension>(before);
            control = made.get();
            before->FrameExtensions().AppendItem(control);
            made.release();
          }
          control->SetFrameDelay(static_cast<std::uint16_t>(std::min(65535, int(control->FrameDelay()) + int(delay))));
        }
        frames.DeleteItemAt(b);
      }
      report();
    }
  } else {
    counter += frames.ItemCount();
  }

  counter += frames.ItemCount();

  if (HasAny(options, CleanupDropRedundant)) {
    for (int b = frames.ItemCount() - 1; b >= 0; --b) {
      TGIFSubImage* frame = frames.FrameAt(b);
      TGIFExtensionList& extensions = frame->FrameExtensions();
      for (int e = extensions.ItemCount() - 1; e >= 0; --e) {
        TGIFExtension* extension = extensions.ExtensionAt(e);
        const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(extension) != nullptr;
        if (dynamic_cast<TGIFCommentExtension*>(extension) || dynamic_cast<TGIFTextExtension*>(extension) ||
            dynamic_cast<TGIFUnknownAppExtension*>(extension) ||
            (loop && !(b == 0 && frames.ItemCount() > 1)))
          extensions.DeleteItemAt(e);
      }
      if (TGIFGraphicControlExtension* control = frame->ControlExtension()) {
        const bool single = frames.ItemCount() == 1;
        const TGIFDisposal disposal = control->DisposalMethod();
        if ((control->FrameDelay() == 0 || single) && !control->TransparencyOn() && !control->WaitsForInput() &&
            (disposal == TGIFDisposal::None || disposal == TGIFDisposal::Keep || single))
          delete control;
      }
      if (frame->IsEmpty() && extensions.ItemCount() == 0) delete frame;
    }
    report();
  }
  ending.Finish();
}
