/*
 * Tests how GIF lists own, order, detach and free their items, how the image's frame list reports
 * progress while saving and loading, where reading the frame list stops, and how a single item
 * saves to and loads from a file. TProbeItem makes ownership visible: it records its id when
 * destroyed and writes that id as one byte, so the bytes a list saves show its order.
 * TwoFramesWithoutTrailer gives a stream body that the reading tests extend with chosen tails
 * before loading.
 */
#include <gtest/gtest.h>

#include "core_testutil.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::AddFrame;
using coretest::Bytes;

namespace {

// An item that records when it is freed and what it wrote.
class TProbeItem : public TGIFItem {
public:
  TProbeItem(TGIFImage* image, int id, std::vector<int>& freed) : TGIFItem(image), id_(id), freed_(freed) {}
  // LeaveList runs first, so deleting an item that is in a list also removes it from there, as
  // OwnershipAndOrder relies on.
  ~TProbeItem() override {
    LeaveList();
    freed_.push_back(id_);
  }
  // One byte per item, its id, so a saved list reads as its ids in order.
  void SaveToStream(TStream& stream) override { PutByte(stream, static_cast<std::uint8_t>(id_)); }
  void LoadFromStream(TStream&) override {}

private:
  int id_;
  std::vector<int>& freed_;
};

class TProbeList : public TGIFList {
public:
  using TGIFList::TGIFList;
  // Loading does nothing; only ownership and saving are exercised.
  void LoadFromStream(TStream&, TPersistent*) override {}
};

using giftest::ErrorOf;

// A two-frame image written without its trailer.
Bytes TwoFramesWithoutTrailer() {
  TGIFImage image;
  image.GlobalColorTable().AppendColor(clBlack);
  image.GlobalColorTable().AppendColor(clWhite);
  AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 0});
  AddFrame(image, 0, 0, 2, 2, {1, 1, 1, 1});
  TMemoryStream s;
  image.SaveToStream(s);
  Bytes bytes = s.Bytes();
  // 0x3B is the GIF trailer; it is dropped so tests can put any tail in its place.
  EXPECT_EQ(bytes.back(), 0x3B);
  bytes.pop_back();
  return bytes;
}

}  // namespace

TEST(GifList, OwnershipAndOrder) {
  std::vector<int> freed;
  TGIFImage image;
  {
    TProbeList list(&image);
    // AppendItem returns the new item's index, 0 to 2.
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(list.AppendItem(new TProbeItem(&image, id, freed)), id - 1);
    EXPECT_EQ(list.ItemCount(), 3);

    // Freeing an item takes it out of its list.
    delete list.ItemAt(1);
    EXPECT_EQ(freed, std::vector<int>{2});
    EXPECT_EQ(list.ItemCount(), 2);

    // DeleteItemAt frees exactly once (the sanitizer build would catch a second free).
    list.DeleteItemAt(0);
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
    EXPECT_EQ(list.ItemCount(), 1);

    // A stack item outside any list: DetachItem returns -1 and leaves the list untouched.
    TProbeItem loose(&image, 9, freed);
    EXPECT_EQ(list.DetachItem(&loose), -1);
    EXPECT_EQ(list.ItemCount(), 1);

    for (int id = 4; id <= 6; ++id) list.AppendItem(new TProbeItem(&image, id, freed));
    // The list now holds 3, 4, 5, 6, so ItemAt(2) is 5; once detached it is deleted without
    // touching the list.
    TGIFItem* detached = list.ItemAt(2);
    EXPECT_EQ(list.DetachItem(detached), 2);
    EXPECT_EQ(list.ItemCount(), 3);
    delete detached;

    TMemoryStream s;
    list.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), (Bytes{3, 4, 6}));

    freed.clear();
    // Frees the remaining items in list order.
    list.FreeAllItems();
    EXPECT_EQ(freed, (std::vector<int>{3, 4, 6}));
    freed.clear();
    // Item 7 is freed by the list's destructor, which runs after loose's because loose was
    // declared later.
    list.AppendItem(new TProbeItem(&image, 7, freed));
  }
  EXPECT_EQ(freed, (std::vector<int>{9, 7}));  // the loose item, then the list's at its end
}

TEST(GifList, RefusesItemsItCannotOwnSafely) {
  std::vector<int> freed;
  TGIFImage image, other;
  TProbeList list(&image);
  auto* item = new TProbeItem(&image, 1, freed);
  list.AppendItem(item);
  // An item already in this list is refused, and the count stays at 1.
  EXPECT_EQ(ErrorOf([&] { list.AppendItem(item); }), "Item is already in a list");
  EXPECT_EQ(list.ItemCount(), 1);

  TProbeList second(&image);
  EXPECT_EQ(ErrorOf([&] { second.AppendItem(item); }), "Item is already in a list");

  TProbeItem foreign(&other, 2, freed);
  EXPECT_EQ(ErrorOf([&] { list.AppendItem(&foreign); }), "Item belongs to another image");

  // A frame made for another image is refused by AppendFrame as well; its maker keeps it.
  TGIFSubImage stranger(&other);
  EXPECT_EQ(ErrorOf([&] { image.AppendFrame(&stranger); }), "Item belongs to another image");
  EXPECT_EQ(image.FrameList().ItemCount(), 0);

  EXPECT_EQ(ErrorOf([&] { list.ItemAt(5); }), "List index out of bounds (5)");
  EXPECT_EQ(ErrorOf([&] { list.ItemAt(-1); }), "List index out of bounds (-1)");
  // An empty frame list throws EListError for index 0.
  EXPECT_THROW(image.FrameList().FrameAt(0), EListError);
}

TEST(GifImageList, SavingReportsProgressPerFrame) {
  struct Case {
    int frames;
    std::vector<int> percents;
  } cases[] = {{0, {}}, {1, {100}}, {3, {33, 67, 100}}, {8, {12, 25, 38, 50, 62, 75, 88, 100}}};
  for (const Case& c : cases) {
    TGIFImage image;
    image.GlobalColorTable().AppendColor(clBlack);
    for (int i = 0; i < c.frames; ++i) AddFrame(image, 0, 0, 1, 1, {0});
    std::vector<int> percents;
    image.OnProgress = [&](TPersistent* sender, TProgressStage stage, int percent, bool redraw, const TRect& r,
                           const std::string& msg) {
      EXPECT_EQ(sender, &image.FrameList());
      EXPECT_EQ(stage, TProgressStage::psRunning);
      EXPECT_FALSE(redraw);
      EXPECT_EQ(r, TRect{});
      EXPECT_EQ(msg, "Saving...");
      percents.push_back(percent);
    };
    TMemoryStream s;
    image.FrameList().SaveToStream(s);
    EXPECT_EQ(percents, c.percents) << c.frames;
    if (c.frames == 0) {
      // With no frames nothing is written at all.
      EXPECT_EQ(s.Size(), 0);
    }
  }
}

TEST(GifImageList, ReadingStopsAtTheTrailerPaddingOrAnUnknownBlock) {
  const Bytes body = TwoFramesWithoutTrailer();
  struct Case {
    const char* name;
    Bytes tail;
    int frames;
    std::vector<std::string> listWarnings;
    int nextByte;  // the byte the stream stands at afterwards; -1 at the end
  } cases[] = {
      {"padding, then trailer", {0, 0, 0, 0x3B}, 2, {}, 0x3B},
      {"ends after the last frame", {}, 2, {}, -1},
      {"unknown block", {0x2A, 0x3B}, 2, {"Unknown GIF block type"}, 0x2A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = body;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(0);
    TGIFImage image;
    std::vector<std::string> warnings;
    coretest::CollectWarnings(image, warnings);
    // The header is read first, so the frame list starts at the first block.
    image.FileHeader().LoadFromStream(s);
    image.FrameList().LoadFromStream(s, &image);
    EXPECT_EQ(image.FrameList().ItemCount(), c.frames);
    EXPECT_EQ(warnings, c.listWarnings);
    std::uint8_t next = 0;
    // -1 stands for a read that found no byte.
    EXPECT_EQ(s.Read(&next, 1) == 1 ? next : -1, c.nextByte);

    // Through the whole image: an unknown block is followed by a trailer check that complains.
    s.SetPosition(0);
    warnings.clear();
    image.LoadFromStream(s);
    EXPECT_EQ(image.FrameList().ItemCount(), c.frames);
    std::vector<std::string> expected = c.listWarnings;
    // After an unknown block the image's trailer check meets 0x2A instead of 0x3B and warns.
    if (c.nextByte == 0x2A) expected.push_back("Invalid Image trailer");
    EXPECT_EQ(warnings, expected);
  }
}

TEST(GifImageList, LoadingReportsProgressByPosition) {
  Bytes bytes = TwoFramesWithoutTrailer();
  bytes.push_back(0x3B);
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
  TGIFImage image;
  std::vector<std::tuple<TProgressStage, int, bool, std::string>> reports;
  image.OnProgress = [&](TPersistent*, TProgressStage stage, int percent, bool redraw, const TRect&,
                         const std::string& msg) { reports.emplace_back(stage, percent, redraw, msg); };
  image.LoadFromStream(s);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], std::make_tuple(TProgressStage::psStarting, 0, false, std::string("Loading...")));
  EXPECT_EQ(std::get<0>(reports[1]), TProgressStage::psRunning);
  EXPECT_GT(std::get<1>(reports[2]), std::get<1>(reports[1]));
  // The third report gives the position reached, one byte short of the end where the trailer is,
  // over the size, rounded half to even.
  EXPECT_EQ(std::get<1>(reports[2]), static_cast<int>(RoundHalfEven((bytes.size() - 1) * 100.0 / bytes.size())));
  EXPECT_EQ(reports[3], std::make_tuple(TProgressStage::psEnding, 100, true, std::string("Loading...")));
}

TEST(GifItem, FileRoundTrip) {
  const auto dir = coretest::FreshDir("item_file");
  TGIFImage image;
  TGIFTrailer trailer(&image);
  trailer.SaveItemToFile(dir / "t.bin");
  // A trailer saves on its own as the single byte 0x3B.
  EXPECT_EQ(coretest::ReadFile(dir / "t.bin"), Bytes{0x3B});
  std::vector<std::string> warnings;
  coretest::CollectWarnings(image, warnings);
  coretest::WriteFile(dir / "bad.bin", Bytes{0x00});
  // A wrong byte only warns, while a file that does not exist throws EStreamError.
  trailer.LoadItemFromFile(dir / "bad.bin");
  EXPECT_EQ(warnings, std::vector<std::string>{"Invalid Image trailer"});
  EXPECT_THROW(trailer.LoadItemFromFile(dir / "missing.bin"), EStreamError);
}
