// Crop and merge of a frame: pixels that show what the frame before already showed become
// transparent, and fully transparent edges are trimmed away, so that a frame shrinks to the area
// that changes.
#include <algorithm>
#include <memory>
#include <vector>

#include "gif/gif_cleanup.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

void TGIFSubImage::CropTransparentEdges() {
  if (IsEmpty() || !HasTransparency()) return;
  const std::uint8_t t = ControlExtension()->TransparentIndex();
  const int width = FrameWidth();
  const int height = FrameHeight();
  const std::uint8_t* pixels = PixelData();
  auto at = [&](int x, int y) { return pixels[std::int64_t(y) * width + x]; };
  auto columnClear = [&](int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
      if (at(x, y) != t) return false;
    return true;
  };
  auto rowClear = [&](int y, int left, int right) {
    for (int x = left; x <= right; ++x)
      if (at(x, y) != t) return false;
    return true;
  };

  int left = 0, right = width - 1, top = 0, bottom = height - 1;
  while (left <= right && columnClear(left, top, bottom)) ++left;
  while (left <= right && columnClear(right, top, bottom)) --right;
  if (left <= right) {
    while (top <= bottom && rowClear(top, left, right)) ++top;
    while (top <= bottom && rowClear(bottom, left, right)) --bottom;
  }
  if (left > right || top > bottom) {
    // Nothing but transparency: the frame empties, its extensions go with it.
    ClearFrame();
    return;
  }

  const int newWidth = right - left + 1;
  const int newHeight = bottom - top + 1;
  if (newWidth != width || newHeight != height) {
    std::vector<std::uint8_t> cropped(std::size_t(newWidth) * std::size_t(newHeight));
    for (int y = 0; y < newHeight; ++y) {
      const std::uint8_t* source = pixels + std::int64_t(top + y) * width + left;
      std::copy(source, source + newWidth, cropped.begin() + std::int64_t(y) * newWidth);
    }
    // The frame only shrinks inside its old rectangle, so the descriptor is set directly: no new
    // buffer, no check against the logical screen.
    TGIFImageDescriptor& d = Descriptor();
    d.FrameLeft = static_cast<std::uint16_t>(d.FrameLeft + left);
    d.FrameTop = static_cast<std::uint16_t>(d.FrameTop + top);
    d.FrameWidth = static_cast<std::uint16_t>(newWidth);
    d.FrameHeight = static_cast<std::uint16_t>(newHeight);
    TakePixelBuffer(std::move(cropped));
  }
  FreeRenderedBitmap();
  FreeTransparencyMask();
}

bool TGIFSubImage::CanAddTransparentColor() {
  const int local = LocalColorTable().ColorCount();
  if (local > 0) return local < TGIFColorMap::MaxColors;
  const int global = OwnerImage()->GlobalColorTable().ColorCount();
  return global >= 1 && global < TGIFColorMap::MaxColors;
}

int TGIFSubImage::ObtainTransparentIndex() {
  if (LocalColorTable().ColorCount() > 0) return LocalColorTable().AppendColor(clBlack);

  TGIFGlobalColorMap& global = OwnerImage()->GlobalColorTable();
  // Frames on the global table share one transparent index, as long as that index is a colour of
  // the table and this frame does not show it as an opaque colour: reusing it then would make
  // visible pixels vanish.
  TGIFImageList& frames = OwnerImage()->FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    TGIFSubImage* other = frames.FrameAt(i);
    if (other == this || !other->HasTransparency() || other->LocalColorTable().ColorCount() != 0) continue;
    const std::uint8_t shared = other->ControlExtension()->TransparentIndex();
    if (shared < global.ColorCount() && !ByteOccurs(PixelData(), shared, PixelDataSize())) return shared;
    break;
  }
  return global.AppendColor(clBlack);
}

void TGIFSubImage::MergeWithPrevious(TGIFSubImage* previous) {
  if (IsEmpty() || previous == nullptr || previous->IsEmpty()) return;
  // After a frame that is disposed, what shows is no longer that frame's pixels.
  const TGIFGraphicControlExtension* pc = previous->ControlExtension();
  if (pc && RestoresFrameArea(pc->DisposalMethod())) return;
  TRect overlap;
  if (!IntersectRect(overlap, previous->FrameRect(), FrameRect())) return;

  const bool hadTransparency = HasTransparency();
  bool needIndex = false;
  int d = 0;
  if (hadTransparency) {
    d = ControlExtension()->TransparentIndex();
  } else {
    if (!CanAddTransparentColor()) return;
    needIndex = true;
  }
  const bool previousTransparent = previous->HasTransparency();
  const std::uint8_t tP = previousTransparent ? previous->ControlExtension()->TransparentIndex() : 0;

  TGIFColorMap& ownTable = ActiveColorTable();
  TGIFColorMap& previousTable = previous->ActiveColorTable();
  const bool sameTable = &ownTable == &previousTable;
  // Counts as they were before a transparent colour was added: a pixel value beyond its table shows
  // no defined colour and never matches.
  const int ownCount = ownTable.ColorCount();
  const int previousCount = previousTable.ColorCount();
  const TGIFColor* ownColors = ownTable.Entries();
  const TGIFColor* previousColors = previousTable.Entries();

  std::uint8_t* pixels = PixelData();
  const std::uint8_t* previousPixels = previous->PixelData();
  const int width = FrameWidth();
  const int previousWidth = previous->FrameWidth();
  for (int y = overlap.Top; y < overlap.Bottom; ++y) {
    std::uint8_t* row = pixels + std::int64_t(y - FrameTop()) * width;
    const std::uint8_t* previousRow = previousPixels + std::int64_t(y - previous->FrameTop()) * previousWidth;
    for (int x = overlap.Left; x < overlap.Right; ++x) {
      std::uint8_t& p = row[x - FrameLeft()];
      const std::uint8_t q = previousRow[x - previous->FrameLeft()];
      if (!needIndex && p == d) continue;
      // Where the previous frame is transparent, what shows through is not known here.
      if (previousTransparent && q == tP) continue;
      if (p >= ownCount || q >= previousCount) continue;
      if (!((sameTable && p == q) || ownColors[p] == previousColors[q])) continue;
      if (needIndex) {
        d = ObtainTransparentIndex();
        needIndex = false;
        // The new colour may have moved the table's storage.
        ownColors = ownTable.Entries();
        previousColors = previousTable.Entries();
      }
      p = static_cast<std::uint8_t>(d);
    }
  }

  if (!hadTransparency && !needIndex) {
    TGIFGraphicControlExtension* control = ControlExtension();
    if (control == nullptr) {
      auto made = std::make_unique<TGIFGraphicControlExtension>(this);
      control = made.get();
      FrameExtensions().AppendItem(control);
      made.release();
    }
    control->SetTransparencyOn(true);
    control->SetTransparentIndex(static_cast<std::uint8_t>(d));
  }
  FreeRenderedBitmap();
  FreeTransparencyMask();
}
