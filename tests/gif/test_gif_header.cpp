/*
 * Checks the writer and reader of the GIF header: signature, version, logical screen descriptor
 * and global colour table, plus the one-byte trailer. Writing goes through TGIFImage so that the
 * screen flags and the version can be derived from the frames and their tables. Reading uses a
 * bare TGIFHeader with no owner, fed from memory streams whose bytes are built by hand with
 * ScreenBytes. Failures are compared by message text through ErrorOf, where an empty string means
 * nothing was raised.
 */
#include <gtest/gtest.h>

#include "core_testutil.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::AddFrame;
using coretest::Bytes;
using coretest::StreamOf;

namespace {

// Grey colours: entry i is i * 0x010101, so each index maps to a distinct value that later checks
// can compute back.
std::vector<TColor> Colors(int n) {
  std::vector<TColor> out;
  for (int i = 0; i < n; ++i) out.push_back(i * 0x010101);
  return out;
}

// Serialises only the header, that is the signature, the screen descriptor and any global table,
// not the frames.
Bytes HeaderBytes(TGIFHeader& header) {
  TMemoryStream s;
  header.SaveToStream(s);
  return s.Bytes();
}

// Only the codec's own failures count here.
std::string ErrorOf(const std::function<void()>& f) { return giftest::ErrorOf<GIFException>(f); }

// The 7-byte logical screen descriptor: width and height little-endian, then the flags, a zero
// background index and a zero aspect byte.
Bytes ScreenBytes(std::uint16_t w, std::uint16_t h, std::uint8_t flags) {
  return {std::uint8_t(w & 0xFF), std::uint8_t(w >> 8), std::uint8_t(h & 0xFF), std::uint8_t(h >> 8), flags, 0, 0};
}

}  // namespace

// Under the GIF layout the top flag bit marks a global table and the low three bits give its size
// as 2^(n+1) entries, so 3 colours are written padded to 4 entries, 12 bytes (0x91), and 2 colours
// to 6 bytes.
TEST(GifHeader, WrittenScreenFlagsFollowTheTables) {
  struct Case {
    const char* name;
    int globalColors;
    int localColors;  // of the one frame; 0 for none
    bool sortGlobal;
    std::uint8_t flags;
    std::size_t tableBytes;
  } cases[] = {
      {"global 3, local 3", 3, 3, false, 0x91, 12},
      {"no global, local 256", 0, 256, false, 0x77, 0},
      {"global 16, local 256", 16, 256, false, 0xF3, 48},
      {"all tables empty", 0, 0, false, 0x77, 0},
      {"global 2 sorted", 2, 0, true, 0x88, 6},
      {"global 256", 256, 0, false, 0xF7, 768},
  };
  // Each case builds a one-frame 100x50 image, so the width and height bytes are always 64 00 32
  // 00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    for (TColor col : Colors(c.globalColors)) image.GlobalColorTable().AppendColor(col);
    Bytes pixels(100 * 50, 0);
    if (c.sortGlobal) pixels[0] = 1;  // colour 1 used once, colour 0 the rest: order kept, flag set
    AddFrame(image, 0, 0, 100, 50, pixels, Colors(c.localColors));
    if (c.sortGlobal) {
      ASSERT_TRUE(image.GlobalColorTable().SortByUsage());
    }
    // BackgroundIndex is set to 1 to show that it is written as is at byte 11, whatever the tables
    // hold.
    image.FileHeader().BackgroundIndex = 1;
    const Bytes bytes = HeaderBytes(image.FileHeader());
    // 13 is the 6-byte signature and version plus the 7-byte descriptor; the rest is the padded
    // global table.
    ASSERT_EQ(bytes.size(), 13 + c.tableBytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "GIF");
    // Only the sorted case needs 89a, because the sort flag is not defined in 87a.
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 6), c.sortGlobal ? "89a" : "87a");
    EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 10), (Bytes{0x64, 0x00, 0x32, 0x00}));
    EXPECT_EQ(bytes[10], c.flags);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(bytes[12], 0);
  }
}

// With no frames the header has no version to write, so both writes raise before any byte goes to
// the stream.
TEST(GifHeader, NoFramesNoHeader) {
  TGIFImage image;
  TMemoryStream s;
  EXPECT_EQ(ErrorOf([&] { image.FileHeader().SaveToStream(s); }), "Unsupported GIF version");
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(ErrorOf([&] { image.SaveToStream(s); }), "Unsupported GIF version");
  EXPECT_EQ(s.Size(), 0);
}

// The cases show that the signature is matched without regard to case and that the version bytes
// are not checked. Four leading bytes are skipped, but two are not.
TEST(GifHeader, ReadingIsTolerant) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
    int width = 0;
    int colors = 0;
  } cases[] = {
      {"lower-case signature", Bytes{'g', 'i', 'f', '8', '9', 'a'}, "", 7},
      {"any version bytes", Bytes{'G', 'I', 'F', 1, 2, 'x'}, "", 7},
      {"four bytes in front", Bytes{1, 2, 3, 4, 'G', 'I', 'F', '8', '7', 'a'}, "", 7},
      {"two bytes in front", Bytes{1, 2, 'G', 'I', 'F', '8', '7', 'a'}, "Invalid GIF signature"},
      {"five bytes", Bytes{'G', 'I', 'F', '8', '9'}, "Premature end of data"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    const Bytes screen = ScreenBytes(7, 3, 0x00);
    // The truncated case gets no descriptor, so the read must fail inside the signature itself.
    if (c.name != std::string("five bytes")) bytes.insert(bytes.end(), screen.begin(), screen.end());
    TMemoryStream s = StreamOf(bytes);
    TGIFHeader header(nullptr);
    EXPECT_EQ(ErrorOf([&] { header.LoadFromStream(s); }), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(header.LogicalWidth, c.width);
      EXPECT_EQ(header.LogicalHeight, 3);
      // A good read stops exactly at the end of the descriptor, since no table flag is set.
      EXPECT_EQ(s.Position(), s.Size());
    }
  }
}

TEST(GifHeader, GlobalTableSizeFieldDecidesWhatIsRead) {
  // The table is read only when the top bit is set: 0x80 gives 2 entries, 0x81 gives 4 and 0x87
  // gives 256, while 0x07 reads nothing despite its size bits.
  const std::pair<std::uint8_t, int> cases[] = {{0x80, 2}, {0x81, 4}, {0x87, 256}, {0x07, 0}};
  for (auto [flags, colors] : cases) {
    Bytes bytes{'G', 'I', 'F', '8', '9', 'a'};
    const Bytes screen = ScreenBytes(1, 1, flags);
    bytes.insert(bytes.end(), screen.begin(), screen.end());
    // Exactly colors * 3 table bytes follow, so a correct read ends at the stream's end.
    bytes.resize(bytes.size() + std::size_t(colors) * 3, 0x11);
    TMemoryStream s = StreamOf(bytes);
    TGIFHeader header(nullptr);
    header.LoadFromStream(s);
    EXPECT_EQ(header.GlobalColorTable().ColorCount(), colors) << int(flags);
    EXPECT_FALSE(header.GlobalColorTable().SortedByUsage());
    EXPECT_EQ(header.ScreenFlags, flags);  // kept as read until the next write
    EXPECT_EQ(s.Position(), s.Size());
  }
  // The table cut short.
  Bytes bytes{'G', 'I', 'F', '8', '9', 'a'};
  const Bytes screen = ScreenBytes(1, 1, 0x81);
  bytes.insert(bytes.end(), screen.begin(), screen.end());
  // Flag 0x81 asks for 4 colours, 12 bytes, but only 5 follow.
  bytes.resize(bytes.size() + 5, 0);
  TMemoryStream s = StreamOf(bytes);
  TGIFHeader header(nullptr);
  EXPECT_EQ(ErrorOf([&] { header.LoadFromStream(s); }), "Premature end of data");
}

TEST(GifHeader, RequiredVersionAndResolution) {
  TGIFHeader header(nullptr);
  EXPECT_EQ(header.RequiredVersion(), Version87a);
  // An empty global table has no resolution, shown as -1.
  EXPECT_EQ(header.GlobalColorResolution(), -1);
  // A non-zero aspect byte is only defined in 89a, which raises the version required.
  header.PixelAspect = 49;
  EXPECT_EQ(header.RequiredVersion(), Version89a);
  header.ClearHeader();
  EXPECT_EQ(header.PixelAspect, 0);
  for (TColor c : Colors(5)) header.GlobalColorTable().AppendColor(c);
  // 5 colours need an 8-entry table: 3 bits, and a resolution one less, 2.
  EXPECT_EQ(header.GlobalTableBits(), 3);
  EXPECT_EQ(header.GlobalColorResolution(), 2);
  header.BackgroundIndex = 4;
  // The background colour is looked up in the global table: entry 4 of Colors(5).
  EXPECT_EQ(header.ScreenBackgroundColor(), 4 * 0x010101);
}

TEST(GifHeader, Assignment) {
  TGIFHeader source(nullptr);
  source.LogicalWidth = 9;
  source.LogicalHeight = 8;
  source.ScreenFlags = 0x55;
  source.BackgroundIndex = 2;
  source.PixelAspect = 3;
  source.GlobalColorTable().AppendColor(0x123456);

  TGIFHeader copy(nullptr);
  copy.AssignFrom(&source);
  EXPECT_EQ(copy.LogicalWidth, 9);
  EXPECT_EQ(copy.LogicalHeight, 8);
  EXPECT_EQ(copy.ScreenFlags, 0x55);
  EXPECT_EQ(copy.BackgroundIndex, 2);
  EXPECT_EQ(copy.PixelAspect, 3);
  EXPECT_EQ(copy.GlobalColorTable().ColorAt(0), 0x123456);

  // From a colour table: the descriptor is cleared, the table taken.
  TGIFHeader fromTable(nullptr);
  fromTable.LogicalWidth = 5;
  fromTable.AssignFrom(&source.GlobalColorTable());
  EXPECT_EQ(fromTable.LogicalWidth, 0);
  EXPECT_EQ(fromTable.GlobalColorTable().ColorCount(), 1);

  TBitmap bitmap;
  // A bitmap cannot be converted into a header and is refused with EConvertError.
  EXPECT_THROW(fromTable.AssignFrom(&bitmap), EConvertError);
}

TEST(GifTrailer, WritesOneByteAndChecksIt) {
  TGIFImage image;
  std::vector<std::string> warnings;
  coretest::CollectWarnings(image, warnings);
  TGIFTrailer trailer(&image);
  TMemoryStream out;
  trailer.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), Bytes{0x3B});

  const std::pair<Bytes, std::vector<std::string>> cases[] = {
      {Bytes{0x3B}, {}}, {Bytes{}, {}}, {Bytes{0x00}, {"Invalid Image trailer"}}};
  for (const auto& [bytes, expected] : cases) {
    warnings.clear();
    TMemoryStream in = StreamOf(bytes);
    trailer.LoadFromStream(in);
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(in.Position(), in.Size());  // the byte is consumed either way
  }
}
