/*
 * Keeps a GIF image's parts in owning lists. Each TGIFItem knows its owner image and at most one
 * list, and a TGIFList holds raw item pointers that it deletes when it removes items or is
 * destroyed. An item leaves its list in its destructor, so deleting an item from outside the list
 * keeps the store consistent; when the list deletes an item itself, it clears the item's
 * back-pointer first. TGIFImageList reads frames from a stream until a trailer, an unknown byte or
 * the end of the stream, and reports save and load progress to the owner image as a rounded
 * percentage.
 */
#include "gif/gif_items.h"

#include <string>

#include "gdi/exceptions.h"
#include "gdi/types.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

// ---------------------------------------------------------------------------------------------------
// TGIFItem

TGIFItem::TGIFItem(TGIFImage* ownerImage) : ownerImage_(ownerImage) {}

// The list clears the back-pointer before it deletes an item, so this only detaches items deleted
// from outside the list.
TGIFItem::~TGIFItem() { LeaveList(); }

void TGIFItem::LeaveList() {
  if (ownerList_) ownerList_->DetachItem(this);
}

void TGIFItem::AssignFrom(const TPersistent* source) { TPersistent::Assign(source); }

void TGIFItem::AssignInto(TPersistent* dest) { TPersistent::AssignTo(dest); }

int TGIFItem::RequiredVersion() const { return Version87a; }

// Warnings go to the owner image with this item as their source; an item without an owner image
// drops them.
void TGIFItem::ReportWarning(std::uint8_t severity, const std::string& message) {
  if (ownerImage_) ownerImage_->HandleWarning(this, severity, message);
}

void TGIFItem::SaveItemToFile(const std::filesystem::path& fileName) {
  TFileStream stream(fileName, TFileMode::fmCreate);
  SaveToStream(stream);
}

void TGIFItem::LoadItemFromFile(const std::filesystem::path& fileName) {
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

// ---------------------------------------------------------------------------------------------------
// TGIFList

TGIFList::TGIFList(TGIFImage* ownerImage) : ownerImage_(ownerImage) {}

TGIFList::~TGIFList() { FreeAllItems(); }

// Any index on an empty list is out of range and throws EListError, whose text is SListIndexError
// with the index in place of its %d.
TGIFItem* TGIFList::ItemAt(int index) const {
  if (index < 0 || index >= ItemCount()) {
    std::string text = SListIndexError;
    text.replace(text.find("%d"), 2, std::to_string(index));
    throw EListError(text);
  }
  return itemStore_[static_cast<std::size_t>(index)];
}

// Returns the new index, or -1 for null. An item already in any list, this one included, or made
// for another image is refused with a GIF error before anything changes.
int TGIFList::AppendItem(TGIFItem* item) {
  if (!item) return -1;
  if (item->ownerList_) RaiseGIFError(gifmsg::ItemAlreadyInList);
  if (item->OwnerImage() != ownerImage_) RaiseGIFError(gifmsg::ItemOfOtherImage);
  itemStore_.push_back(item);
  item->ownerList_ = this;
  return ItemCount() - 1;
}

// The pointer leaves the store and the back-pointer is cleared before the delete, so the item's
// destructor finds no list to leave.
void TGIFList::DeleteItemAt(int index) {
  TGIFItem* item = ItemAt(index);
  itemStore_.erase(itemStore_.begin() + index);
  item->ownerList_ = nullptr;
  delete item;
}

// Returns the index the item had, or -1. An item that names this list but is not in its store
// still has its back-pointer cleared.
int TGIFList::DetachItem(TGIFItem* item) {
  if (!item || item->ownerList_ != this) return -1;
  // Items usually leave from the end (the last frame or extension added), so search from there.
  for (int i = ItemCount() - 1; i >= 0; --i) {
    if (itemStore_[static_cast<std::size_t>(i)] == item) {
      itemStore_.erase(itemStore_.begin() + i);
      item->ownerList_ = nullptr;
      return i;
    }
  }
  item->ownerList_ = nullptr;
  return -1;
}

void TGIFList::FreeAllItems() {
  // First to last, as DeleteItemAt(0) would, without moving the rest of the store every time.
  std::vector<TGIFItem*> items;
  // The store is emptied and every back-pointer cleared before any delete, so no destructor
  // reaches back into this list while it is being freed.
  items.swap(itemStore_);
  for (TGIFItem* item : items) item->ownerList_ = nullptr;
  for (TGIFItem* item : items) delete item;
  // An item's destructor may have appended something (it should not); free that as well.
  if (!itemStore_.empty()) FreeAllItems();
}

void TGIFList::ReportWarning(std::uint8_t severity, const std::string& message) {
  if (ownerImage_) ownerImage_->HandleWarning(this, severity, message);
}

void TGIFList::SaveToStream(TStream& stream) {
  for (int i = 0; i < ItemCount(); ++i) itemStore_[static_cast<std::size_t>(i)]->SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------------
// TGIFImageList

TGIFSubImage* TGIFImageList::FrameAt(int index) const { return static_cast<TGIFSubImage*>(ItemAt(index)); }

// Rounds half to even: 1 of 8 gives 12.5, reported as 12, and 2 of 3 gives 66.67, reported as 67.
// A zero or negative whole gives 0.
static int RoundedPercent(std::int64_t part, std::int64_t whole) {
  if (whole <= 0) return 0;
  return static_cast<int>(RoundHalfEven(static_cast<double>(part) * 100.0 / static_cast<double>(whole)));
}

// Progress is reported after each frame; with four frames it runs 25, 50, 75, 100.
void TGIFImageList::SaveToStream(TStream& stream) {
  const int count = ItemCount();
  for (int i = 0; i < count; ++i) {
    FrameAt(i)->SaveToStream(stream);
    if (OwnerImage())
      OwnerImage()->ProgressReport(this, TProgressStage::psRunning, RoundedPercent(i + 1, ItemCount()), false,
                                   TRect{}, gifmsg::ProgressSaving);
  }
}

// Frames are made for the image given as parent, else for the list's owner.
void TGIFImageList::LoadFromStream(TStream& stream, TPersistent* parent) {
  TGIFImage* image = dynamic_cast<TGIFImage*>(parent);
  if (!image) image = OwnerImage();
  for (;;) {
    std::uint8_t b = 0;
    // Zero bytes between blocks are skipped. The byte found is then stepped back over, so the
    // frame reader or the trailer reader sees it again.
    do {
      if (stream.Read(&b, 1) != 1) return;  // the list ends without a trailer
    } while (b == 0);
    stream.Seek(-1, TSeekOrigin::soCurrent);
    if (b == 0x3B) return;  // the trailer is the image's to read
    if (b != 0x21 && b != ImageSeparator) {
      // The stream is left at the unknown byte; the trailer check then warns about it.
      ReportWarning(1, gifmsg::UnknownBlockType);
      return;
    }
    // The unique_ptr frees a frame whose loading throws; only a fully read frame is appended.
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->LoadFromStream(stream);
    AppendItem(frame.release());
    if (OwnerImage()) {
      // Progress is the stream position over its size: at 3000 of 12000 bytes it reports 25.
      OwnerImage()->ProgressReport(this, TProgressStage::psRunning, RoundedPercent(stream.Position(), stream.Size()),
                                   RenderDuringLoad, TRect{}, gifmsg::ProgressLoading);
    }
  }
}
