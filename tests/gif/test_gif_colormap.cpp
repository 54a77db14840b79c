/*
 * Exercises the GIF colour table through images built in memory. It covers the padded bytes it
 * writes, storage that grows in steps up to 256 entries, lookups, removal and reads that fail or
 * warn, and loading from palettes, quads, colour arrays and DIB sections. The usage sort is
 * checked for the entry order it gives, how it renumbers frame pixels, which colours it drops and
 * when it marks the table sorted. The last tests cover assignment and the rule that changing or
 * destroying a table drops its owner's cached palette handle. Failures are compared by message
 * text.
 */
#include <gtest/gtest.h>

#include "core_testutil.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::AddFrame;
using coretest::Bytes;

namespace {

// Four distinct colours that differ only in the low byte, so a reordered table shows at once which
// entry moved where.
constexpr TColor A = 0x000001, B = 0x000002, C = 0x000003, D = 0x000004;

// Only the codec's own failures count here.
std::string GIFErrorOf(const std::function<void()>& f) { return giftest::ErrorOf<GIFException>(f); }

// Serialises a table through WriteTable into a fresh memory stream, so tests see exactly the bytes
// a file would get.
Bytes TableBytes(const TGIFColorMap& table) {
  TMemoryStream s;
  table.WriteTable(s);
  return s.Bytes();
}

}  // namespace

// Each entry takes 3 bytes and the count is rounded up to a power of two: 3 colours give 4
// entries, 12 bytes and 2 bits; 17 give 32, 96 and 5. A single colour still takes 2 entries and 1
// bit, and an empty table writes nothing.
TEST(GifColorMap, WrittenBytesArePaddedToAPowerOfTwo) {
  struct Case {
    int colors;
    std::size_t bytes;
    int bits;
  } cases[] = {{0, 0, 0}, {1, 6, 1}, {2, 6, 1}, {3, 12, 2}, {17, 96, 5}, {129, 768, 8}, {256, 768, 8}};
  for (const Case& c : cases) {
    TGIFImage image;
    TGIFGlobalColorMap& table = image.GlobalColorTable();
    // The product is masked after multiplying, because * binds tighter than &; colour 0 is
    // 0x010203 and colour 255 wraps to 0x020300.
    for (int i = 0; i < c.colors; ++i) table.AppendColor(0x010203 * (i + 1) & 0xFFFFFF);
    const Bytes bytes = TableBytes(table);
    ASSERT_EQ(bytes.size(), c.bytes) << c.colors;
    EXPECT_EQ(table.TableBits(), c.bits) << c.colors;
    if (c.colors > 0) {
      // Colour 0 is 0x010203: red 3, green 2, blue 1 in the file's red-green-blue order.
      EXPECT_EQ(bytes[0], 3);
      EXPECT_EQ(bytes[1], 2);
      EXPECT_EQ(bytes[2], 1);
      // Every byte after the real entries is padding and must be zero.
      for (std::size_t i = std::size_t(c.colors) * 3; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << c.colors;
    }
  }
}

// The storage grows to 16, 32 and 64 entries and then in steps of 32 up to 256; a 257th colour
// must fail while the count stays at 256.
TEST(GifColorMap, StorageGrowsInStepsAndOverflowsAt257) {
  TGIFImage image;
  TGIFGlobalColorMap& table = image.GlobalColorTable();
  const std::pair<int, int> steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 96}, {224, 224},
                                       {225, 256}, {256, 256}};
  int added = 0;
  for (auto [count, allocated] : steps) {
    // AppendColor returns the index of the new entry, which here equals the number of colours
    // already added.
    for (; added < count; ++added) EXPECT_EQ(table.AppendColor(added), added);
    EXPECT_EQ(table.AllocatedCount(), allocated) << count;
  }
  EXPECT_EQ(GIFErrorOf([&] { table.AppendColor(clWhite); }), "Color table overflow");
  EXPECT_EQ(table.ColorCount(), 256);
}

// The duplicate colour shows the search direction. Before the sort FindColor reports the later
// copy at 5. After the sort it reports the first copy at 2.
TEST(GifColorMap, FindSearchesFromTheTopUnlessSorted) {
  TGIFImage image;
  // Colours a b x c d x with x at 2 and 5; pixel counts 6..1 are already in usage order, so the
  // sort only marks the table sorted.
  const TColor x = 0x00AA55;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 21, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5},
                                 {A, B, x, C, D, x});
  TGIFLocalColorMap& table = frame->LocalColorTable();
  EXPECT_EQ(table.FindColor(x), 5);
  EXPECT_EQ(table.FindColor(0x123456), -1);
  EXPECT_TRUE(table.SortByUsage());
  EXPECT_TRUE(table.SortedByUsage());
  EXPECT_EQ(table.ColorCount(), 6);
  EXPECT_EQ(table.FindColor(x), 2);
  // Bits 24-31 are not part of a colour.
  EXPECT_EQ(table.FindColor(x | 0x7F000000), 2);
  // When the colour already exists, FindOrAppendColor returns its index and adds nothing.
  EXPECT_EQ(table.FindOrAppendColor(x), 2);
  EXPECT_EQ(table.ColorCount(), 6);
  // A new colour goes to the end at index 6, and any append clears the sorted flag.
  EXPECT_EQ(table.FindOrAppendColor(0x123456), 6);
  EXPECT_FALSE(table.SortedByUsage());
}

// RemoveColor shifts later entries down, and indices outside 0..count-1 throw. ColorAt is lenient
// with an index past the end of a non-empty table, but throws on an empty one.
TEST(GifColorMap, RemoveAndColorAtChecks) {
  TGIFImage image;
  std::vector<std::string> warnings;
  coretest::CollectWarnings(image, warnings);
  TGIFGlobalColorMap& table = image.GlobalColorTable();
  for (TColor c : {A, B, C, D}) table.AppendColor(c);
  table.RemoveColor(3);
  EXPECT_EQ(table.ColorCount(), 3);
  EXPECT_EQ(table.ColorAt(2), C);
  table.RemoveColor(0);
  EXPECT_EQ(table.ColorAt(0), B);
  EXPECT_EQ(table.ColorAt(1), C);
  // With two colours left, index 2 is already out of range; the failed calls must leave the count
  // at 2.
  EXPECT_EQ(GIFErrorOf([&] { table.RemoveColor(2); }), "Invalid color index");
  EXPECT_EQ(GIFErrorOf([&] { table.RemoveColor(-1); }), "Invalid color index");
  EXPECT_EQ(table.ColorCount(), 2);

  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(table.ColorAt(300), B);  // entry 0, with a warning
  EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"});
  table.ClearTable();
  EXPECT_EQ(GIFErrorOf([&] { table.ColorAt(0); }), "Color table is empty");
  // The failing ColorAt on the empty table also adds a second warning besides throwing.
  EXPECT_EQ(warnings.size(), 2u);
}

// ReadTable reads red, green and blue bytes into the low, middle and high byte of each TColor. So
// byte 0 set to 0xFF gives 0x0000FF, and byte 4, the green of colour 1, gives 0x008000. All 8
// requested entries are kept, the zero ones included.
TEST(GifColorMap, ReadTableKeepsPaddingAndIsNeverSorted) {
  TGIFImage image;
  TGIFGlobalColorMap& table = image.GlobalColorTable();
  Bytes bytes(24, 0);
  bytes[0] = 0xFF;
  bytes[4] = 0x80;
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), 24);
  s.SetPosition(0);
  table.ReadTable(s, 8);
  EXPECT_EQ(table.ColorCount(), 8);
  EXPECT_FALSE(table.SortedByUsage());
  EXPECT_EQ(table.ColorAt(0), 0x0000FF);
  EXPECT_EQ(table.ColorAt(1), 0x008000);
  EXPECT_EQ(table.ColorAt(7), 0);

  TMemoryStream shortStream;
  shortStream.WriteBuffer(bytes.data(), 10);
  shortStream.SetPosition(0);
  // Four colours need 12 bytes but the stream holds 10; the read fails and leaves the table empty.
  EXPECT_EQ(GIFErrorOf([&] { table.ReadTable(shortStream, 4); }), "Premature end of data");
  EXPECT_EQ(table.ColorCount(), 0);
}

TEST(GifColorMap, PaletteAndQuadConversions) {
  TGIFImage image;
  TGIFGlobalColorMap& table = image.GlobalColorTable();
  const PALETTEENTRY entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 1}, {70, 80, 90, 0}};
  const HPALETTE palette = CreatePalette(entries, 3);
  table.LoadFromPalette(palette);
  DeleteObject(palette);
  ASSERT_EQ(table.ColorCount(), 3);
  // TColor keeps red in the low byte: 40 + 50*256 + 60*65536.
  EXPECT_EQ(table.ColorAt(1), 40 + 50 * 256 + 60 * 65536);

  const HPALETTE made = table.CreatePaletteHandle();
  const auto back = PaletteEntries(made);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].peRed, 70);
  EXPECT_EQ(back[2].peBlue, 90);
  // Every entry of the palette made from the table carries PC_NOCOLLAPSE, whatever flags the
  // loaded palette had.
  EXPECT_EQ(back[2].peFlags, PC_NOCOLLAPSE);
  DeleteObject(made);

  table.LoadFromPalette(0);  // a palette that gives no entry leaves the table empty
  EXPECT_EQ(table.ColorCount(), 0);
  // An empty table yields no palette handle.
  EXPECT_EQ(table.CreatePaletteHandle(), 0u);

  RGBQUAD quads[2];
  quads[0] = RGBQUAD{1, 2, 3, 99};  // blue, green, red, reserved
  quads[1] = RGBQUAD{4, 5, 6, 0};
  table.LoadFromRGBQuads(quads, 2);
  // The quad {1,2,3} is blue 1, green 2, red 3, so the colour is 3 + 2*256 + 1*65536.
  EXPECT_EQ(table.ColorAt(0), 3 + 2 * 256 + 1 * 65536);

  TGIFColorArray colors{};
  colors[0] = {9, 8, 7};
  // Colour array entries are in red, green, blue order, and only the first entry is taken.
  table.LoadFromColorArray(colors, 1);
  EXPECT_EQ(table.ColorCount(), 1);
  EXPECT_EQ(table.ColorAt(0), 9 + 8 * 256 + 7 * 65536);

  TBitmap bitmap(2, 2, pf4bit);
  table.LoadFromDIBSection(bitmap.Canvas());
  // A 4-bit bitmap carries a 16-entry colour table, and all 16 entries are loaded.
  EXPECT_EQ(table.ColorCount(), 16);
  EXPECT_EQ(table.ColorAt(15), bitmap.ColorTable()[15].rgbRed + bitmap.ColorTable()[15].rgbGreen * 256 +
                                   bitmap.ColorTable()[15].rgbBlue * 65536);
}

// SortUsageRecords orders records by descending count. Equal counts come out in a fixed order that
// these cases pin down; for example, the two 9s of {5,9,0,9} come out as old index 3, then 1.
TEST(GifColorMap, QuicksortOrderOfEqualCounts) {
  struct Case {
    std::vector<int> counts;
    std::vector<int> order;  // old indices after the sort
  } cases[] = {
      {{5, 9, 0, 9}, {3, 1, 0, 2}},
      {{3, 3, 3, 3}, {2, 3, 0, 1}},
      {{9, 5, 0}, {0, 1, 2}},
      {{1, 2}, {1, 0}},
      {{0, 0, 7, 7, 7}, {3, 4, 2, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<ColorUsage> records;
    for (std::size_t i = 0; i < c.counts.size(); ++i) records.push_back({c.counts[i], int(i)});
    // The bounds are inclusive, so the last index passed is size - 1.
    SortUsageRecords(records.data(), 0, int(records.size()) - 1);
    std::vector<int> order;
    for (const ColorUsage& r : records) order.push_back(r.OldIndex);
    EXPECT_EQ(order, c.order) << ::testing::PrintToString(c.counts);
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_GE(records[i - 1].UseCount, records[i].UseCount);
  }
}

// The counts 5, 9, 0, 9 sort to d, b, a, as in the first quicksort case; c is unused and is
// dropped.
TEST(GifColorMap, UsageSortRewritesPixelsAndDropsUnused) {
  // Colours a b c d used 5, 9, 0, 9 times.
  Bytes pixels;
  for (auto [index, count] : {std::pair{0, 5}, {1, 9}, {3, 9}})
    for (int i = 0; i < count; ++i) pixels.push_back(std::uint8_t(index));
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, int(pixels.size()), 1, pixels, {A, B, C, D});
  TGIFLocalColorMap& table = frame->LocalColorTable();
  EXPECT_TRUE(table.SortByUsage());
  EXPECT_TRUE(table.SortedByUsage());
  ASSERT_EQ(table.ColorCount(), 3);
  EXPECT_EQ(table.ColorAt(0), D);
  EXPECT_EQ(table.ColorAt(1), B);
  EXPECT_EQ(table.ColorAt(2), A);
  EXPECT_EQ(table.AllocatedCount(), 16);  // the storage keeps its size
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The renumbering maps old index 3 to 0, old 1 to 1 and old 0 to 2.
    const int expected = pixels[i] == 3 ? 0 : pixels[i] == 1 ? 1 : 2;
    EXPECT_EQ(frame->PixelData()[i], expected) << i;
  }
}

TEST(GifColorMap, UsageSortEdgeCases) {
  {  // One colour: no sort, the flag keeps its value.
    TGIFImage image;
    TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 1, {0, 0}, {A});
    EXPECT_FALSE(frame->LocalColorTable().SortByUsage());
    EXPECT_FALSE(frame->LocalColorTable().SortedByUsage());
  }
  {  // A global table without frames is not sorted.
    TGIFImage image;
    image.GlobalColorTable().AppendColor(A);
    image.GlobalColorTable().AppendColor(B);
    EXPECT_FALSE(image.GlobalColorTable().SortByUsage());
    EXPECT_FALSE(image.GlobalColorTable().SortedByUsage());
  }
  {  // Already in usage order: marked sorted, the unused colour stays.
    TGIFImage image;
    Bytes pixels(14, 0);
    // Nine pixels of index 0 and five of index 1 are already in descending order, so nothing
    // moves.
    std::fill(pixels.begin() + 9, pixels.end(), 1);
    TGIFSubImage* frame = AddFrame(image, 0, 0, 14, 1, pixels, {A, B, C});
    EXPECT_TRUE(frame->LocalColorTable().SortByUsage());
    EXPECT_TRUE(frame->LocalColorTable().SortedByUsage());
    EXPECT_EQ(frame->LocalColorTable().ColorCount(), 3);
  }
  {  // Pixels beyond the table are counted nowhere and stay as they are.
    TGIFImage image;
    // Only indices 0 and 1 are counted (A once, B twice), so B moves first. Pixels 0 and 1 swap,
    // while 7 and 200 are left as they are.
    TGIFSubImage* frame = AddFrame(image, 0, 0, 5, 1, {0, 1, 1, 7, 200}, {A, B});
    EXPECT_TRUE(frame->LocalColorTable().SortByUsage());
    EXPECT_EQ(frame->LocalColorTable().ColorAt(0), B);
    EXPECT_EQ(Bytes(frame->PixelData(), frame->PixelData() + 5), (Bytes{1, 0, 0, 7, 200}));
  }
}

// Only the two frames without their own table count toward the global sort; the frame with a local
// table keeps its pixels.
TEST(GifColorMap, GlobalSortCountsOnlyFramesOnTheGlobalTable) {
  TGIFImage image;
  for (TColor c : {A, B, C}) image.GlobalColorTable().AppendColor(c);
  TGIFSubImage* onGlobal1 = AddFrame(image, 0, 0, 3, 1, {2, 2, 0});
  TGIFSubImage* local = AddFrame(image, 0, 0, 3, 1, {0, 0, 0}, {D});
  TGIFSubImage* onGlobal2 = AddFrame(image, 0, 0, 3, 1, {2, 1, 0});
  EXPECT_TRUE(image.GlobalColorTable().SortByUsage());
  // Counts: a 2, b 1, c 3 -> c a b.
  EXPECT_EQ(image.GlobalColorTable().ColorAt(0), C);
  EXPECT_EQ(image.GlobalColorTable().ColorAt(1), A);
  EXPECT_EQ(image.GlobalColorTable().ColorAt(2), B);
  // With c→0, a→1 and b→2, the pixels {2,2,0} become {0,0,1} and {2,1,0} become {0,2,1}.
  EXPECT_EQ(Bytes(onGlobal1->PixelData(), onGlobal1->PixelData() + 3), (Bytes{0, 0, 1}));
  EXPECT_EQ(Bytes(onGlobal2->PixelData(), onGlobal2->PixelData() + 3), (Bytes{0, 2, 1}));
  EXPECT_EQ(Bytes(local->PixelData(), local->PixelData() + 3), (Bytes{0, 0, 0}));
}

// Index 2 is transparent but no pixel uses it, so its colour is dropped and the transparent index
// is moved past the three kept colours.
TEST(GifColorMap, TransparentIndexIsRemappedButNotCounted) {
  Bytes pixels;
  for (auto [index, count] : {std::pair{0, 5}, {1, 9}, {3, 9}})
    for (int i = 0; i < count; ++i) pixels.push_back(std::uint8_t(index));
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, int(pixels.size()), 1, pixels, {A, B, C, D});
  auto* control = new TGIFGraphicControlExtension(frame);
  frame->FrameExtensions().AppendItem(control);
  control->SetTransparentIndex(2);
  // The transparency flag must be on as well as the index set before the frame reports
  // transparency.
  control->SetTransparencyOn(true);
  ASSERT_TRUE(frame->HasTransparency());
  EXPECT_TRUE(frame->LocalColorTable().SortByUsage());
  EXPECT_EQ(frame->LocalColorTable().ColorCount(), 3);
  EXPECT_EQ(control->TransparentIndex(), 3);  // one beyond the new table
}

// With all pixels at 1 the sort keeps only B. AssignFrom then copies the count, the 16-entry
// allocation and the sorted flag; a source that is not a colour table throws EConvertError.
TEST(GifColorMap, AssignmentCopiesColoursAllocationAndFlag) {
  TGIFImage image;
  Bytes pixels(5, 1);
  TGIFSubImage* frame = AddFrame(image, 0, 0, 5, 1, pixels, {A, B});
  ASSERT_TRUE(frame->LocalColorTable().SortByUsage());
  TGIFColorMap& global = image.GlobalColorTable();
  global.AssignFrom(&frame->LocalColorTable());
  EXPECT_EQ(global.ColorCount(), 1);
  EXPECT_EQ(global.AllocatedCount(), 16);
  EXPECT_TRUE(global.SortedByUsage());
  EXPECT_EQ(global.ColorAt(0), B);
  TBitmap bitmap;
  EXPECT_THROW(global.AssignFrom(&bitmap), EConvertError);
}

// GetFramePalette returns the same handle on repeated calls until something about the frame's
// table invalidates it.
TEST(GifColorMap, DestroyingATableDropsItsOwnersPalette) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 1, 1, {0}, {A, B});
  const HPALETTE cached = frame->GetFramePalette();
  ASSERT_TRUE(IsPaletteHandle(cached));
  EXPECT_EQ(frame->GetFramePalette(), cached);
  {
    // A table of the frame that goes away tells the frame, although the base destructor cannot
    // reach the override that does it.
    TGIFLocalColorMap other(frame);
    EXPECT_TRUE(IsPaletteHandle(cached));
  }
  EXPECT_FALSE(IsPaletteHandle(cached));

  image.GlobalColorTable().AppendColor(C);
  const HPALETTE imagePalette = image.ImagePalette();
  ASSERT_TRUE(IsPaletteHandle(imagePalette));
  EXPECT_EQ(image.ImagePalette(), imagePalette);
  { TGIFGlobalColorMap stray(&image.FileHeader()); }
  EXPECT_FALSE(IsPaletteHandle(imagePalette));

  // Any change of a table drops its owner's palette.
  const HPALETTE again = frame->GetFramePalette();
  frame->LocalColorTable().AppendColor(D);
  EXPECT_FALSE(IsPaletteHandle(again));
}
