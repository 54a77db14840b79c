#pragma once
// Items are the blocks of a GIF file the codec models (header, trailer, frames, extensions); lists
// hold the items that occur many times (an image's frames, a frame's extensions).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gdi/graphic.h"
#include "gdi/stream.h"

class TGIFImage;
class TGIFSubImage;
class TGIFList;

// The file version an item needs; larger is newer. Written as "87a" or "89a".
using TGIFVersion = int;
inline constexpr TGIFVersion VersionUnknown = 0;
inline constexpr TGIFVersion Version87a = 1;
inline constexpr TGIFVersion Version89a = 2;

// Every concrete item writes and reads itself. An item that is destroyed while it sits in a list
// takes itself out of that list first, so deleting an item is a valid way of removing it.
class TGIFItem : public TPersistent {
public:
  explicit TGIFItem(TGIFImage* ownerImage);
  ~TGIFItem() override;
  TGIFItem(const TGIFItem&) = delete;
  TGIFItem& operator=(const TGIFItem&) = delete;

  std::string ClassName() const override { return "TGIFItem"; }

  // The platform's Assign/AssignTo pair under the codec's names. The defaults are the platform's:
  // ask the other side, else "Cannot assign a %s to a %s".
  void Assign(const TPersistent* source) final { AssignFrom(source); }
  virtual void AssignFrom(const TPersistent* source);
  virtual void AssignInto(TPersistent* dest);

  virtual int RequiredVersion() const;
  // Passes the warning to the owner image's HandleWarning with this item as the sender.
  virtual void ReportWarning(std::uint8_t severity, const std::string& message);
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  // The file is created (an existing one truncated) and closed again also when writing fails.
  virtual void SaveItemToFile(const std::filesystem::path& fileName);
  virtual void LoadItemFromFile(const std::filesystem::path& fileName);

  TGIFImage* OwnerImage() const { return ownerImage_; }
  // The list that holds this item at the moment, or none (not owned).
  TGIFList* OwnerList() const { return ownerList_; }

protected:
  void AssignTo(TPersistent* dest) const final { const_cast<TGIFItem*>(this)->AssignInto(dest); }
  // Takes the item out of the list that holds it, without freeing it. Most-derived destructors call
  // this first, so that nothing finds a half-destroyed item in a list; the base destructor repeats
  // it as a safety net.
  void LeaveList();

private:
  friend class TGIFList;
  TGIFImage* const ownerImage_;  // not owned
  TGIFList* ownerList_ = nullptr;  // not owned; kept by TGIFList
};

// A list owns its items: deleting, clearing or freeing the list frees them.
class TGIFList : public TPersistent {
public:
  explicit TGIFList(TGIFImage* ownerImage);
  ~TGIFList() override;
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  std::string ClassName() const override { return "TGIFList"; }

  int ItemCount() const { return static_cast<int>(itemStore_.size()); }
  // "List index out of bounds (%d)" (EListError) for an index outside the list.
  TGIFItem* ItemAt(int index) const;
  // Puts the item at the end and takes ownership; returns its index. An item that already sits in a
  // list, or that belongs to another image, is refused (the caller keeps it): accepting it would
  // leave a pointer behind that is freed twice.
  int AppendItem(TGIFItem* item);
  void DeleteItemAt(int index);
  // Takes the item out without freeing it; its former index, or -1 when it was not in the list.
  int DetachItem(TGIFItem* item);
  // Frees the items from the first to the last.
  void FreeAllItems();

  virtual void ReportWarning(std::uint8_t severity, const std::string& message);
  // Every item writes itself, first to last.
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromStream(TStream& stream, TPersistent* parent) = 0;

  TGIFImage* OwnerImage() const { return ownerImage_; }

private:
  std::vector<TGIFItem*> itemStore_;  // owned
  TGIFImage* const ownerImage_;       // not owned
};

// The frame list of an image: its items are TGIFSubImage frames in display order.
class TGIFImageList : public TGIFList {
public:
  using TGIFList::TGIFList;
  std::string ClassName() const override { return "TGIFImageList"; }

  TGIFSubImage* FrameAt(int index) const;
  // Writes every frame, reporting "Saving..." progress after each.
  void SaveToStream(TStream& stream) override;
  // Reads frames until the trailer, the end of the stream or an unknown block; parent must be the
  // owning TGIFImage.
  void LoadFromStream(TStream& stream, TPersistent* parent) override;
};
