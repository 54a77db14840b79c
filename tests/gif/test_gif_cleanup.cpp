// Frame crop and merge, the frame clean-up and the colour-table merge, case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cleanup_testutil.h"
#include "gdi/exceptions.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_colormap_merge.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

using cleanup_test::AddFrame;
using cleanup_test::ColorOf;
using cleanup_test::FrameSpec;

namespace {

// These three show TColor's layout: red in the low byte, blue in the high byte.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// n distinct colours, none of them black.
std::vector<TColor> Palette(int n, int salt = 0) {
  std::vector<TColor> colors;
  for (int i = 0; i < n; ++i) {
    // salt shifts v, so Palette(n, 1) gives other colours than Palette(n). With v = 1 the colour
    // is red 37, green 75, blue 1.
    const int v = i + 1 + salt;
    colors.push_back(TColor((v * 37) & 0xFF) | (TColor((v * 11 + 64) & 0xFF) << 8) | (TColor(v & 0xFF) << 16));
  }
  return colors;
}

std::vector<std::uint8_t> Fill(int w, int h, std::uint8_t v) { return std::vector<std::uint8_t>(std::size_t(w) * h, v); }

// Pixel i holds i mod modulo in row-major order: Ramp(4, 4, 8) gives rows 0 1 2 3 / 4 5 6 7 / 0 1
// 2 3 / 4 5 6 7. Every index below modulo appears when w · h ≥ modulo.
std::vector<std::uint8_t> Ramp(int w, int h, int modulo) {
  std::vector<std::uint8_t> p(std::size_t(w) * h);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i % modulo);
  return p;
}

std::vector<std::uint8_t> PixelsOf(const TGIFSubImage& f) {
  return std::vector<std::uint8_t>(f.PixelData(), f.PixelData() + f.PixelDataSize());
}

template <class T>
int CountExtensions(TGIFSubImage& f) {
  int n = 0;
  for (int i = 0; i < f.FrameExtensions().ItemCount(); ++i)
    if (dynamic_cast<T*>(f.FrameExtensions().ExtensionAt(i))) ++n;
  return n;
}

// Saved bytes let a test check that an operation left the image exactly as it was.
std::vector<std::uint8_t> Bytes(TGIFImage& image) {
  TMemoryStream s;
  image.SaveToStream(s);
  return s.Bytes();
}

struct Report {
  TProgressStage Stage;
  int Percent;
  std::string Message;
};

void Record(TGIFImage& image, std::vector<Report>& reports) {
  // The handler captures reports by reference, so the vector has to outlive every progress call
  // made while the handler is set.
  image.OnProgress = [&reports](TPersistent*, TProgressStage stage, int percent, bool, const TRect&,
                                const std::string& msg) { reports.push_back({stage, percent, msg}); };
}

}  // namespace

// ---- ByteOccurs ---------------------------------------------------------------------------------

TEST(ByteOccurs, CountsOnlyTheGivenBytes) {
  const std::uint8_t bytes[] = {4, 5, 6, 9};
  // A count of 0 never finds anything, even with a null pointer.
  EXPECT_FALSE(ByteOccurs(bytes, 4, 0));
  EXPECT_FALSE(ByteOccurs(nullptr, 0, 0));
  EXPECT_TRUE(ByteOccurs(bytes, 6, 3));   // the last counted byte
  EXPECT_FALSE(ByteOccurs(bytes, 9, 3));  // just beyond the count
  EXPECT_TRUE(ByteOccurs(bytes, 4, 1));
}

// ---- CropTransparentEdges -----------------------------------------------------------------------

TEST(CropTransparentEdges, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;  // 5 x 4 at (10, 20)
    int transparent;
    TRect expected;                    // after the crop
    std::vector<std::uint8_t> expectedPixels;
  };
  const std::vector<std::uint8_t> ringed = {7, 7, 7, 7, 7,  //
                                            7, 1, 2, 3, 7,  //
                                            7, 4, 5, 6, 7,  //
                                            7, 7, 7, 7, 7};
  const std::vector<std::uint8_t> full = Ramp(5, 4, 6);
  // Rect takes left, top, right and bottom, with right and bottom exclusive. The 3 × 2 core of the
  // ring at (11, 21) therefore ends at (14, 23), and an uncropped 5 × 4 frame keeps (10, 20, 15,
  // 24).
  const Case cases[] = {
      {"ring of the transparent index", ringed, 7, Rect(11, 21, 14, 23), {1, 2, 3, 4, 5, 6}},
      {"no transparency: not cropped", ringed, -1, Rect(10, 20, 15, 24), ringed},
      {"nothing to trim", full, 7, Rect(10, 20, 15, 24), full},
      {"one opaque corner", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3}, 7, Rect(14, 23, 15, 24), {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, {10, 20, 5, 4, Palette(8), c.pixels, 0, 0, c.transparent});
    f->NewRenderedBitmap();
    f->CropTransparentEdges();
    EXPECT_EQ(f->FrameRect(), c.expected);
    EXPECT_EQ(PixelsOf(*f), c.expectedPixels);
    EXPECT_EQ(f->LocalColorTable().ColorCount(), 8);
    EXPECT_EQ(f->HasRenderedBitmap(), c.transparent < 0);
  }
}

TEST(CropTransparentEdges, AWhollyTransparentFrameEmpties) {
  TGIFImage image;
  // A wholly transparent frame with a loop extension: the crop empties it and removes every
  // extension and its local table, but keeps its position.
  TGIFSubImage* f = AddFrame(image, {10, 20, 5, 4, Palette(8), Fill(5, 4, 7), 3, 0, 7, true});
  f->CropTransparentEdges();
  EXPECT_TRUE(f->IsEmpty());
  EXPECT_EQ(f->FrameWidth(), 0);
  EXPECT_EQ(f->FrameHeight(), 0);
  EXPECT_EQ(f->PixelDataSize(), 0);
  EXPECT_EQ(f->FrameExtensions().ItemCount(), 0);
  EXPECT_EQ(f->ControlExtension(), nullptr);
  EXPECT_EQ(f->LocalColorTable().ColorCount(), 0);
  EXPECT_EQ(f->FrameLeft(), 10);
  EXPECT_EQ(f->FrameTop(), 20);
}

// ---- MergeWithPrevious --------------------------------------------------------------------------

TEST(MergeWithPrevious, IdenticalFramesBecomeTransparentWithANewBlackColour) {
  TGIFImage image;
  // 30 pixels use indices 0 to 29 of a 216-colour table. Every pixel matches the previous frame,
  // so each one becomes the new index 216, and the table grows to 217 with black as the added
  // entry.
  const auto pixels = Ramp(6, 5, 216);
  TGIFSubImage* a = AddFrame(image, {0, 0, 6, 5, Palette(216), pixels, 5});
  TGIFSubImage* b = AddFrame(image, {0, 0, 6, 5, Palette(216), pixels});
  b->MergeWithPrevious(a);
  EXPECT_EQ(PixelsOf(*b), Fill(6, 5, 216));
  ASSERT_EQ(b->LocalColorTable().ColorCount(), 217);
  EXPECT_EQ(b->LocalColorTable().ColorAt(216), clBlack);
  ASSERT_NE(b->ControlExtension(), nullptr);
  EXPECT_TRUE(b->HasTransparency());
  EXPECT_EQ(b->ControlExtension()->TransparentIndex(), 216);
  EXPECT_EQ(PixelsOf(*a), pixels);
  b->CropTransparentEdges();
  EXPECT_TRUE(b->IsEmpty());
}

TEST(MergeWithPrevious, CasesThatChangeNothing) {
  struct Case {
    const char* name;
    FrameSpec previous, frame;
  };
  const auto pixels = Ramp(4, 4, 8);
  auto other = pixels;
  for (auto& p : other) p = static_cast<std::uint8_t>((p + 1) % 8);
  // Each case pins one rule that blocks the merge. The previous frame is disposed to background or
  // restored, so its pixels are not what lies underneath. A 256-entry table has no free index. The
  // frames do not overlap. Every pixel differs. Index 6 has no colour in a 4-entry table. A
  // transparent previous pixel shows what lies below it.
  const Case cases[] = {
      {"previous disposed to background", {0, 0, 4, 4, Palette(8), pixels, 5, 2}, {0, 0, 4, 4, Palette(8), pixels}},
      {"previous restored to previous", {0, 0, 4, 4, Palette(8), pixels, 5, 3}, {0, 0, 4, 4, Palette(8), pixels}},
      {"full table without transparency", {0, 0, 4, 4, Palette(256), pixels}, {0, 0, 4, 4, Palette(256), pixels}},
      {"frames do not overlap", {0, 0, 4, 4, Palette(8), pixels}, {4, 0, 4, 4, Palette(8), pixels}},
      {"every pixel differs", {0, 0, 4, 4, Palette(8), pixels}, {0, 0, 4, 4, Palette(8), other}},
      {"pixels beyond the tables never match", {0, 0, 4, 4, Palette(4), Fill(4, 4, 6)}, {0, 0, 4, 4, Palette(4), Fill(4, 4, 6)}},
      {"previous transparent where equal", {0, 0, 4, 4, Palette(8), Fill(4, 4, 2), 0, 0, 2}, {0, 0, 4, 4, Palette(8), Fill(4, 4, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    TGIFSubImage* p = AddFrame(image, c.previous);
    TGIFSubImage* f = AddFrame(image, c.frame);
    const auto before = PixelsOf(*f);
    const int colors = f->LocalColorTable().ColorCount();
    f->MergeWithPrevious(p);
    EXPECT_EQ(PixelsOf(*f), before);
    EXPECT_EQ(f->LocalColorTable().ColorCount(), colors);
    // When nothing merges, no control extension is created.
    EXPECT_EQ(f->FrameExtensions().ItemCount(), 0);
    EXPECT_FALSE(f->HasTransparency());
  }
}

TEST(MergeWithPrevious, FullTableWithTransparencyUsesItsOwnIndex) {
  TGIFImage image;
  auto pixels = Ramp(4, 4, 200);
  TGIFSubImage* p = AddFrame(image, {0, 0, 4, 4, Palette(256), pixels});
  // Only pixel 0 differs, and it is already the frame's own transparent index 250. Every pixel
  // ends as 250 and the full table gets no new entry.
  pixels[0] = 250;
  TGIFSubImage* f = AddFrame(image, {0, 0, 4, 4, Palette(256), pixels, 0, 0, 250});
  f->MergeWithPrevious(p);
  EXPECT_EQ(PixelsOf(*f), Fill(4, 4, 250));
  EXPECT_EQ(f->LocalColorTable().ColorCount(), 256);
}

TEST(MergeWithPrevious, ColoursCompareByValueAcrossTables) {
  TGIFImage image;
  // The same colours at other indices, and one table holding a colour twice.
  TGIFSubImage* p = AddFrame(image, {0, 0, 3, 1, {Red, Green, Blue}, {0, 1, 2}});
  // Pixels {1, 3, 0} show Red, Red and Blue against the previous Red, Green and Blue. Positions 0
  // and 2 match, position 1 keeps index 3, and the new transparent index is 4, the table's old
  // size.
  TGIFSubImage* f = AddFrame(image, {0, 0, 3, 1, {Blue, Red, Green, Red}, {1, 3, 0}});
  f->MergeWithPrevious(p);
  ASSERT_TRUE(f->HasTransparency());
  const std::uint8_t t = f->ControlExtension()->TransparentIndex();
  EXPECT_EQ(t, 4);
  EXPECT_EQ(PixelsOf(*f), (std::vector<std::uint8_t>{t, 3, t}));
}

TEST(MergeWithPrevious, FramesOnTheGlobalTableShareOneTransparentIndex) {
  TGIFImage image;
  for (TColor c : Palette(10)) image.GlobalColorTable().AppendColor(c);
  const auto pixels = Ramp(4, 4, 10);
  TGIFSubImage* a = AddFrame(image, {0, 0, 4, 4, {}, pixels});
  TGIFSubImage* b = AddFrame(image, {0, 0, 4, 4, {}, pixels});
  TGIFSubImage* c = AddFrame(image, {0, 0, 4, 4, {}, pixels});
  b->MergeWithPrevious(a);
  // Frames without local tables extend the global table once. Frame c then reuses index 10, so the
  // table stays at 11.
  ASSERT_EQ(image.GlobalColorTable().ColorCount(), 11);
  EXPECT_EQ(b->ControlExtension()->TransparentIndex(), 10);
  c->MergeWithPrevious(a);
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 11);
  EXPECT_EQ(c->ControlExtension()->TransparentIndex(), 10);
  EXPECT_EQ(PixelsOf(*c), Fill(4, 4, 10));
}

TEST(MergeWithPrevious, ASharedTransparentIndexThatTheFrameShowsIsNotReused) {
  TGIFImage image;
  for (TColor c : Palette(10)) image.GlobalColorTable().AppendColor(c);
  // Another frame made index 3 transparent; this frame shows colour 3 where it changed.
  AddFrame(image, {0, 0, 4, 1, {}, {3, 3, 3, 3}, 0, 0, 3});
  // At position 2 the frame shows index 3 where the previous frame had 4. Index 3 is therefore not
  // usable as transparent, and a new index 10 is added for positions 0, 1 and 3.
  TGIFSubImage* p = AddFrame(image, {0, 0, 4, 1, {}, {1, 2, 4, 5}});
  TGIFSubImage* f = AddFrame(image, {0, 0, 4, 1, {}, {1, 2, 3, 5}});
  f->MergeWithPrevious(p);
  ASSERT_TRUE(f->HasTransparency());
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 11);
  EXPECT_EQ(f->ControlExtension()->TransparentIndex(), 10);
  EXPECT_EQ(PixelsOf(*f), (std::vector<std::uint8_t>{10, 10, 3, 10}));
}

TEST(MergeWithPrevious, ComparesOnlyTheOverlap) {
  TGIFImage image;
  const auto colors = Palette(8);
  TGIFSubImage* p = AddFrame(image, {2, 1, 3, 2, colors, {1, 2, 3, 4, 5, 6}});
  // 4 x 3 at (0, 0): the overlap is columns 2..3, rows 1..2.
  TGIFSubImage* f = AddFrame(image, {0, 0, 4, 3, colors, {0, 0, 0, 0,  //
                                                         0, 0, 1, 2,  //
                                                         0, 0, 4, 7}});
  f->MergeWithPrevious(p);
  // The overlap compares the frame's {1, 2 / 4, 7} with the previous frame's {1, 2 / 4, 5}. Three
  // matches become the new index 8; the 7 and every pixel outside the overlap stay as they were.
  EXPECT_EQ(PixelsOf(*f), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 8, 8, 0, 0, 8, 7}));
}

// ---- CleanUpFrames ------------------------------------------------------------------------------

TEST(CleanUpFrames, AnImageWithoutFramesReportsNothing) {
  TGIFImage image;
  std::vector<Report> reports;
  Record(image, reports);
  // With no frames, not even the start and end reports are sent.
  image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8);
  EXPECT_TRUE(reports.empty());
}

TEST(CleanUpFrames, NoOptionsOnlyReport) {
  TGIFImage image;
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5, 0, -1, true});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5});
  const auto before = Bytes(image);
  std::vector<Report> reports;
  Record(image, reports);
  image.CleanUpFrames(CleanupNone, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Stage, TProgressStage::psStarting);
  EXPECT_EQ(reports[1].Stage, TProgressStage::psEnding);
  EXPECT_EQ(reports[1].Percent, 100);
  EXPECT_EQ(reports[1].Message, "Optimizing...");
  image.OnProgress = nullptr;
  EXPECT_EQ(Bytes(image), before);
}

TEST(CleanUpFrames, ProgressRunsUpAndEnds) {
  TGIFImage image;
  // Each frame uses a different modulo, so no two frames are alike; only frame 0 has a loop
  // extension.
  for (int i = 0; i < 4; ++i) AddFrame(image, {0, 0, 8, 8, Palette(12), Ramp(8, 8, 12 - i), 5, 0, -1, i == 0});
  std::vector<Report> reports;
  Record(image, reports);
  image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front().Stage, TProgressStage::psStarting);
  EXPECT_EQ(reports.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(reports.back().Percent, 100);
  int last = 0;
  // Every report between the first and the last is psRunning, and percentages never go down.
  for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
    EXPECT_EQ(reports[i].Stage, TProgressStage::psRunning);
    EXPECT_GE(reports[i].Percent, last);
    EXPECT_LE(reports[i].Percent, 100);
    last = reports[i].Percent;
  }
}

TEST(CleanUpFrames, TwoIdenticalFramesBecomeOneStillFrame) {
  TGIFImage image;
  AddFrame(image, {0, 0, 8, 8, Palette(12), Ramp(8, 8, 12), 5, 0, -1, true});
  AddFrame(image, {0, 0, 8, 8, Palette(12), Ramp(8, 8, 12), 5});
  // Two identical frames leave one frame whose loop and control extensions are both gone and whose
  // pixels are unchanged.
  image.CleanUpFrames(TFrameCleanup{0x17}, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(image.FrameList().ItemCount(), 1);
  TGIFSubImage* f = image.FrameList().FrameAt(0);
  EXPECT_EQ(f->FrameExtensions().ItemCount(), 0);
  EXPECT_EQ(f->ControlExtension(), nullptr);
  EXPECT_EQ(PixelsOf(*f), Ramp(8, 8, 12));
}

TEST(CleanUpFrames, ADroppedFrameHandsItsDelayBack) {
  TGIFImage image;
  const auto a = Ramp(8, 8, 12);
  auto b = a;
  for (auto& p : b) p = static_cast<std::uint8_t>(11 - p);
  AddFrame(image, {0, 0, 8, 8, Palette(12), a, 5, 0, -1, true});
  AddFrame(image, {0, 0, 8, 8, Palette(12), a, 5});
  AddFrame(image, {0, 0, 8, 8, Palette(12), b, 5});
  // The middle frame repeats the first, so it is dropped and its delay of 5 is added to frame 0's
  // 5, giving 10. The third frame keeps its own 5, and the loop stays on frame 0.
  image.CleanUpFrames(TFrameCleanup{0x17}, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(image.FrameList().ItemCount(), 2);
  EXPECT_EQ(image.FrameList().FrameAt(0)->ControlExtension()->FrameDelay(), 10);
  EXPECT_EQ(image.FrameList().FrameAt(1)->ControlExtension()->FrameDelay(), 5);
  EXPECT_EQ(CountExtensions<TGIFAppExtNSLoop>(*image.FrameList().FrameAt(0)), 1);
}

TEST(CleanUpFrames, HandedDelaysSaturateAndNeedNoExtensionBefore) {
  struct Case {
    const char* name;
    int firstDelay;  // -1: no graphic control extension
    int expected;
  };
  // 65000 + 1000 is capped at 65535 and 100 + 1000 gives 1100. Without an extension in front,
  // frame 0 gets a new one with the dropped frame's delay of 1000.
  const Case cases[] = {{"saturates", 65000, 65535}, {"adds up", 100, 1100}, {"no extension before", -1, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    const auto a = Ramp(4, 4, 6);
    auto z = a;
    for (auto& p : z) p = static_cast<std::uint8_t>(5 - p);
    AddFrame(image, {0, 0, 4, 4, Palette(6), a, c.firstDelay});
    AddFrame(image, {0, 0, 4, 4, Palette(6), a, 1000});
    AddFrame(image, {0, 0, 4, 4, Palette(6), z, 7});
    image.CleanUpFrames(CleanupTrimEdges | CleanupMergeUnchanged, ReduceNone, DitherNearest, 8);
    ASSERT_EQ(image.FrameList().ItemCount(), 2);
    ASSERT_NE(image.FrameList().FrameAt(0)->ControlExtension(), nullptr);
    EXPECT_EQ(image.FrameList().FrameAt(0)->ControlExtension()->FrameDelay(), c.expected);
  }
}

TEST(CleanUpFrames, AChangedBlockIsAllThatStays) {
  TGIFImage image;
  const auto a = Ramp(40, 30, 12);
  auto b = a;
  // Adding 3 mod 12 changes every pixel, so the second frame stays whole. The third differs from
  // it only in the 10 × 10 block at columns 5 to 14 and rows 12 to 21, which is all that remains
  // of it.
  for (auto& p : b) p = static_cast<std::uint8_t>((p + 3) % 12);
  auto c = b;
  for (int y = 12; y < 22; ++y)
    for (int x = 5; x < 15; ++x) c[y * 40 + x] = static_cast<std::uint8_t>((c[y * 40 + x] + 1) % 12);
  AddFrame(image, {0, 0, 40, 30, Palette(12), a, 5, 0, -1, true});
  AddFrame(image, {0, 0, 40, 30, Palette(12), b, 5});
  AddFrame(image, {0, 0, 40, 30, Palette(12), c, 5});
  image.CleanUpFrames(TFrameCleanup{0x17}, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(image.FrameList().ItemCount(), 3);
  TGIFSubImage* f = image.FrameList().FrameAt(2);
  EXPECT_EQ(f->FrameRect(), Rect(5, 12, 15, 22));
  EXPECT_TRUE(f->HasTransparency());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(f->PixelAt(x, y), c[(y + 12) * 40 + x + 5]);
}

TEST(CleanUpFrames, UnusedTransparencyIsSwitchedOff) {
  TGIFImage image;
  // Frame 0 never uses index 7, so its transparency is switched off; frame 1 uses 7 and keeps it.
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 7), 5, 0, 7});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5, 0, 7});
  image.CleanUpFrames(CleanupDropRedundant, ReduceNone, DitherNearest, 8);
  EXPECT_FALSE(image.FrameList().FrameAt(0)->HasTransparency());
  EXPECT_TRUE(image.FrameList().FrameAt(1)->HasTransparency());
}

TEST(CleanUpFrames, NeedlessControlExtensions) {
  struct Case {
    const char* name;
    int frames, delay, disposal;
    bool kept;
  };
  // Only the last frame is probed, the others having delay 5 and disposal 0. Its control extension
  // survives a nonzero delay or disposal 2, but goes for delay 0 with disposal 1, and in a
  // one-frame image it goes whatever it says.
  const Case cases[] = {
      {"delay 0, disposal 1", 3, 0, 1, false}, {"delay 5", 3, 5, 1, true},
      {"disposal 2", 3, 0, 2, true},           {"one frame, delay 5, disposal 2", 1, 5, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    for (int i = 0; i < c.frames; ++i) {
      const bool probe = i == c.frames - 1;
      // The modulo falls with i, so neighbouring frames differ and none is merged away.
      AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8 - i), probe ? c.delay : 5, probe ? c.disposal : 0});
    }
    image.CleanUpFrames(CleanupDropRedundant, ReduceNone, DitherNearest, 8);
    EXPECT_EQ(image.FrameList().FrameAt(c.frames - 1)->ControlExtension() != nullptr, c.kept);
  }
}

TEST(CleanUpFrames, OnlyTheFirstFrameKeepsALoopExtension) {
  TGIFImage image;
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5, 0, -1, true});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 7), 5});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 6), 5, 0, -1, true});
  // A 0 × 0 frame carrying only a comment extension is removed by the clean-up.
  TGIFSubImage* blank = AddFrame(image, {0, 0, 0, 0});
  auto comment = std::make_unique<TGIFCommentExtension>(blank);
  comment->CommentLines = {"made here"};
  blank->FrameExtensions().AppendItem(comment.get());
  comment.release();
  image.CleanUpFrames(CleanupDropRedundant, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(image.FrameList().ItemCount(), 3);  // the frame of only a comment is gone
  EXPECT_EQ(CountExtensions<TGIFAppExtNSLoop>(*image.FrameList().FrameAt(0)), 1);
  EXPECT_EQ(CountExtensions<TGIFAppExtNSLoop>(*image.FrameList().FrameAt(2)), 0);
}

TEST(CleanUpFrames, PaletteReductionIsRefusedBeforeAnythingChanges) {
  TGIFImage image;
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5, 0, -1, true});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 8), 5});
  const auto before = Bytes(image);
  std::vector<Report> reports;
  Record(image, reports);
  try {
    // A palette reduction combined with crop and merge is refused: the last report is psEnding at
    // 0 percent, and the saved bytes are unchanged.
    image.CleanUpFrames(CleanupReduceColors | CleanupTrimEdges | CleanupMergeUnchanged, ReducePalette, DitherNearest, 8);
    FAIL() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Invalid reduction method");
  }
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(reports.back().Percent, 0);
  image.OnProgress = nullptr;
  EXPECT_EQ(Bytes(image), before);
  // With the redundancy pass the mode is not checked.
  EXPECT_NO_THROW(image.CleanUpFrames(CleanupReduceColors | CleanupDropRedundant, ReducePalette, DitherNearest, 8));
  EXPECT_NO_THROW(image.CleanUpFrames(CleanupReduceColors, ReduceQuantize, DitherNearest, 8));
}

TEST(CleanUpFrames, MergeLooksPastFramesRestoredToPrevious) {
  TGIFImage image;
  const auto a = Ramp(4, 4, 8);
  auto x = a;
  for (auto& p : x) p = static_cast<std::uint8_t>(7 - p);
  AddFrame(image, {0, 0, 4, 4, Palette(10), a, 5});
  // The middle frame is restored to previous, so the third frame is compared with the first. Every
  // pixel then matches and becomes the transparent index.
  AddFrame(image, {0, 0, 4, 4, Palette(10), x, 5, 3});
  TGIFSubImage* third = AddFrame(image, {0, 0, 4, 4, Palette(10), a, 5});
  image.CleanUpFrames(CleanupMergeUnchanged, ReduceNone, DitherNearest, 8);
  ASSERT_TRUE(third->HasTransparency());
  EXPECT_EQ(PixelsOf(*third), Fill(4, 4, third->ControlExtension()->TransparentIndex()));
}

TEST(CleanUpFrames, NeedlessDisposal) {
  struct Case {
    const char* name;
    TRect first, second;
    int secondDisposal;
    bool secondTransparent;
    int expected;  // frame 0's disposal afterwards
  };
  // The first frame is disposed to background. Its disposal is reset to 0 only when the next frame
  // covers it completely, is opaque and is not restored to previous.
  const Case cases[] = {
      {"equal rectangles", Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), 0, false, 0},
      {"first inside the second", Rect(2, 2, 5, 5), Rect(0, 0, 8, 8), 0, false, 0},
      {"second inside the first", Rect(0, 0, 8, 8), Rect(2, 2, 5, 5), 0, false, 2},
      {"second transparent", Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), 0, true, 2},
      {"second restores to previous", Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), 3, false, 2},
      {"apart", Rect(0, 0, 4, 4), Rect(4, 4, 8, 8), 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    auto layout = [](const TRect& r, int disposal, int transparent) {
      // Ramp with modulo 7 never produces index 7. Transparent index 0 does occur, so a
      // transparent second frame shows through.
      return FrameSpec{r.Left, r.Top, r.Width(), r.Height(), Palette(8), Ramp(r.Width(), r.Height(), 7), 5, disposal, transparent};
    };
    AddFrame(image, layout(Rect(0, 0, 8, 8), 0, -1));
    TGIFSubImage* first = AddFrame(image, layout(c.first, 2, -1));
    AddFrame(image, layout(c.second, c.secondDisposal, c.secondTransparent ? 0 : -1));
    image.CleanUpFrames(CleanupDropRedundant, ReduceNone, DitherNearest, 8);
    EXPECT_EQ(static_cast<int>(first->ControlExtension()->DisposalMethod()), c.expected);
  }
}

TEST(CleanUpFrames, BlankFramesThatStillShowSomethingStay) {
  struct Case {
    const char* name;
    int beforeDisposal;  // disposal of the frame in front of the blank one
    int blankDisposal;
    int frames;          // frames left
  };
  // A fully transparent frame is dropped only when the frame before it keeps its pixels (disposal
  // 1) and it does not dispose to background itself; otherwise it changes what is shown, and it
  // stays.
  const Case cases[] = {
      {"after a kept frame", 1, 0, 2},
      {"after a frame disposed to background", 2, 0, 3},
      {"after a frame restored to previous", 3, 0, 3},
      {"itself disposed to background", 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 7), 5, 0, -1, true});
    AddFrame(image, {1, 1, 2, 2, Palette(8), {1, 2, 3, 4}, 5, c.beforeDisposal});
    AddFrame(image, {0, 0, 4, 4, Palette(8), Fill(4, 4, 7), 5, c.blankDisposal, 7});
    image.CleanUpFrames(CleanupTrimEdges, ReduceNone, DitherNearest, 8);
    EXPECT_EQ(image.FrameList().ItemCount(), c.frames);
  }
}

TEST(CleanUpFrames, ABlankFirstFrameGivesItsLoopToTheNext) {
  TGIFImage image;
  // A blank first frame with delay 0 is dropped. Its loop extension moves to the front of the next
  // frame's extensions, and that frame keeps its own delay of 5.
  AddFrame(image, {0, 0, 4, 4, Palette(8), Fill(4, 4, 7), 0, 0, 7, true});
  TGIFSubImage* second = AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 7), 5});
  AddFrame(image, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 6), 5});
  image.CleanUpFrames(CleanupTrimEdges, ReduceNone, DitherNearest, 8);
  ASSERT_EQ(image.FrameList().ItemCount(), 2);
  ASSERT_EQ(image.FrameList().FrameAt(0), second);
  ASSERT_EQ(second->FrameExtensions().ItemCount(), 2);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(second->FrameExtensions().ExtensionAt(0)), nullptr);
  EXPECT_EQ(second->ControlExtension()->FrameDelay(), 5);

  // Shown for a while, a blank first frame is part of the animation and stays.
  TGIFImage shown;
  AddFrame(shown, {0, 0, 4, 4, Palette(8), Fill(4, 4, 7), 20, 0, 7, true});
  AddFrame(shown, {0, 0, 4, 4, Palette(8), Ramp(4, 4, 7), 5});
  shown.CleanUpFrames(CleanupTrimEdges, ReduceNone, DitherNearest, 8);
  EXPECT_EQ(shown.FrameList().ItemCount(), 2);
}

// ---- MergeColorTables ---------------------------------------------------------------------------

TEST(MergeColorTables, TwoLocalTablesBecomeOneGlobalTable) {
  TGIFImage image;
  // Over both frames Green is used 3 times, Red twice and Blue once. The global order is Green,
  // Red, Blue; a's {Red, Green, Red} becomes {1, 0, 1} and b's {Green, Green, Blue} becomes {0, 0,
  // 2}.
  TGIFSubImage* a = AddFrame(image, {0, 0, 3, 1, {Red, Green}, {0, 1, 0}});
  TGIFSubImage* b = AddFrame(image, {0, 0, 3, 1, {Green, Blue}, {0, 0, 1}});
  image.MergeColorTables();
  TGIFGlobalColorMap& g = image.GlobalColorTable();
  ASSERT_EQ(g.ColorCount(), 3);
  EXPECT_EQ(g.ColorAt(0), Green);  // 3 uses over both frames
  EXPECT_EQ(g.ColorAt(1), Red);
  EXPECT_EQ(g.ColorAt(2), Blue);
  EXPECT_TRUE(g.SortedByUsage());
  EXPECT_EQ(a->LocalColorTable().ColorCount(), 0);
  EXPECT_EQ(b->LocalColorTable().ColorCount(), 0);
  EXPECT_EQ(PixelsOf(*a), (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(PixelsOf(*b), (std::vector<std::uint8_t>{0, 0, 2}));
}

TEST(MergeColorTables, ManyColoursKeepTheMostUsedAndSendTheRestToTheNearest) {
  TGIFImage image;
  // 300 colours on two frames; colour i is used 300 - i times, so the first 256 are kept.
  std::vector<TColor> colors;
  for (int i = 0; i < 300; ++i) colors.push_back(TColor((i * 7) & 0xFF) | TColor(((i * 13) & 0xFF) << 8) | TColor(i / 2 << 16));
  std::vector<TColor> kept;
  for (int half = 0; half < 2; ++half) {
    std::vector<TColor> table(colors.begin() + half * 150, colors.begin() + half * 150 + 150);
    std::vector<std::uint8_t> pixels;
    // Runs of equal pixels: colour k of this half is repeated 300 - (half · 150 + k) times, so the
    // uses fall from 300 down to 1 across both frames.
    for (int k = 0; k < 150; ++k) pixels.insert(pixels.end(), 300 - (half * 150 + k), static_cast<std::uint8_t>(k));
    AddFrame(image, {0, 0, int(pixels.size()), 1, table, pixels});
  }
  image.MergeColorTables();
  TGIFGlobalColorMap& g = image.GlobalColorTable();
  ASSERT_EQ(g.ColorCount(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(g.ColorAt(i), colors[i]) << i;
  auto triplet = [](TColor c) { return TGIFColorMap::ColorToTriplet(c); };
  TGIFSubImage* second = image.FrameList().FrameAt(1);
  int x = 0;
  for (int k = 0; k < 150; ++k) {
    const int i = 150 + k;
    const TColor shown = g.ColorAt(second->PixelAt(x, 0));
    if (i < 256) {
      EXPECT_EQ(shown, colors[i]);
    } else {
      // 766 is one more than three full component differences of 255, so any kept colour lowers
      // it.
      int best = 766;
      for (int j = 0; j < 256; ++j) best = std::min(best, ColorDistance(triplet(colors[j]), triplet(colors[i])));
      EXPECT_EQ(ColorDistance(triplet(shown), triplet(colors[i])), best) << i;
    }
    // Jumps to the first pixel of the next run, whose length is 300 - i.
    x += 300 - i;
  }
}

TEST(MergeColorTables, ADroppedColourGoesToTheNearestNotToTheSameComponentSum) {
  TGIFImage image;
  // Blue is the most used, so it is the first kept colour whose component sum is 255; red is used
  // least and is dropped; dark red is kept and is the nearest to red.
  std::vector<TColor> table = {Blue, 0x000080 /* dark red */};
  std::vector<std::uint8_t> pixels(300, 0);
  pixels.insert(pixels.end(), 10, 1);
  AddFrame(image, {0, 0, int(pixels.size()), 1, table, pixels});
  // Colours of little red, all farther from red than dark red is.
  std::vector<TColor> many;
  for (int k = 0; k < 254; ++k) many.push_back(TColor(k % 64) | TColor(((k * 3 + 100) & 0xFF) << 8) | TColor(((k * 7) & 0xFF) << 16));
  std::vector<std::uint8_t> fill;
  for (int k = 0; k < 254; ++k) fill.insert(fill.end(), 2, static_cast<std::uint8_t>(k));
  many.push_back(Red);
  fill.push_back(254);
  AddFrame(image, {0, 0, int(fill.size()), 1, many, fill});
  image.MergeColorTables();
  TGIFSubImage* f = image.FrameList().FrameAt(1);
  EXPECT_EQ(image.GlobalColorTable().ColorAt(f->PixelAt(int(fill.size()) - 1, 0)), 0x000080);
}

TEST(MergeColorTables, TransparencyGetsTheLastEntry) {
  TGIFImage image;
  // 260 colours pooled, so 255 are kept and black follows for transparency.
  std::vector<TColor> reds, greens;
  for (int k = 1; k <= 130; ++k) {
    reds.push_back(TColor(k));
    // Frame 0's black is its transparent index and counts as no colour, so 130 reds plus 130
    // greens make the 260 colours pooled.
    greens.push_back(TColor(k << 8));
  }
  reds.push_back(clBlack);
  auto a = Ramp(200, 100, 130);
  a[0] = 130;  // frame 0's transparent index
  AddFrame(image, {0, 0, 200, 100, reds, a, 0, 0, 130});
  AddFrame(image, {0, 0, 200, 100, greens, Ramp(200, 100, 130)});
  image.MergeColorTables();
  TGIFGlobalColorMap& g = image.GlobalColorTable();
  ASSERT_EQ(g.ColorCount(), 256);
  EXPECT_EQ(g.ColorAt(255), clBlack);
  TGIFSubImage* f = image.FrameList().FrameAt(0);
  ASSERT_TRUE(f->HasTransparency());
  EXPECT_EQ(f->ControlExtension()->TransparentIndex(), 255);
  EXPECT_EQ(f->PixelAt(0, 0), 255);
  EXPECT_FALSE(ByteOccurs(f->PixelData() + 1, 255, f->PixelDataSize() - 1));
  // 20000 is the whole 200 × 100 frame, so no pixel of frame 1 uses the transparent entry.
  EXPECT_FALSE(ByteOccurs(image.FrameList().FrameAt(1)->PixelData(), 255, 20000));
}

TEST(MergeColorTables, UnusedTransparencyIsSwitchedOff) {
  TGIFImage image;
  // Transparent index 2 (Blue) is never used, so transparency is switched off, the index falls to
  // 0, and Blue is dropped, leaving Red and Green.
  TGIFSubImage* f = AddFrame(image, {0, 0, 2, 2, {Red, Green, Blue}, {0, 1, 1, 0}, 0, 0, 2});
  image.MergeColorTables();
  EXPECT_FALSE(f->HasTransparency());
  EXPECT_EQ(f->ControlExtension()->TransparentIndex(), 0);
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 2);
}

TEST(MergeColorTables, APixelBeyondItsTableCountsAsColourZero) {
  TGIFImage image;
  std::vector<std::string> warnings;
  image.WarningHandler = [&warnings](TPersistent*, std::uint8_t, const std::string& m) { warnings.push_back(m); };
  // Index 7 lies beyond the 4-entry table, so it gives one warning and counts as Red. The grey
  // entry is unused and dropped, which leaves 3 colours.
  TGIFSubImage* f = AddFrame(image, {0, 0, 4, 1, {Red, Green, Blue, 0x808080}, {7, 1, 1, 2}});
  image.MergeColorTables();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Color not in color table");
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 3);
  EXPECT_EQ(image.GlobalColorTable().ColorAt(f->PixelAt(0, 0)), Red);
}

TEST(MergeColorTables, EqualColoursOfGlobalAndLocalTablesJoin) {
  TGIFImage image;
  image.GlobalColorTable().AppendColor(Red);
  image.GlobalColorTable().AppendColor(Blue);
  TGIFSubImage* a = AddFrame(image, {0, 0, 2, 1, {}, {0, 1}});
  // Frame b's local Red joins the global Red: Red is used 3 times and Blue once, and b's unused
  // Green is dropped.
  TGIFSubImage* b = AddFrame(image, {0, 0, 2, 1, {Green, Red}, {1, 1}});
  image.MergeColorTables();
  TGIFGlobalColorMap& g = image.GlobalColorTable();
  ASSERT_EQ(g.ColorCount(), 2);
  EXPECT_EQ(g.ColorAt(0), Red);
  EXPECT_EQ(g.ColorAt(1), Blue);
  EXPECT_EQ(PixelsOf(*a), (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(PixelsOf(*b), (std::vector<std::uint8_t>{0, 0}));
}

TEST(MergeColorTables, AFrameWithoutAnyTableKeepsItsPixels) {
  TGIFImage image;
  // A frame with neither a local nor a global table keeps its raw indices 5 and 9, and adds
  // nothing to the pool.
  TGIFSubImage* bare = AddFrame(image, {0, 0, 2, 1, {}, {5, 9}});
  AddFrame(image, {0, 0, 2, 1, {Green, Red}, {1, 0}});
  image.MergeColorTables();
  EXPECT_EQ(PixelsOf(*bare), (std::vector<std::uint8_t>{5, 9}));
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 2);
}

TEST(MergeColorTables, NoUsedColourFailsAndChangesNothing) {
  struct Case {
    const char* name;
    std::vector<FrameSpec> frames;
  };
  // With no used colour anywhere, the merge throws EListError for index 0. Local tables and
  // transparency stay as they were, the global table stays empty, and the painter list ends up
  // empty.
  const Case cases[] = {
      {"no frames", {}},
      {"only empty frames", {FrameSpec{0, 0, 0, 0, {Red}}}},
      {"wholly transparent", {FrameSpec{0, 0, 2, 2, {Red, Green}, Fill(2, 2, 1), 0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    for (const FrameSpec& s : c.frames) AddFrame(image, s);
    try {
      image.MergeColorTables();
      FAIL() << "no failure";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
    for (int i = 0; i < image.FrameList().ItemCount(); ++i) {
      EXPECT_EQ(image.FrameList().FrameAt(i)->LocalColorTable().ColorCount(), int(c.frames[i].Local.size()));
      EXPECT_EQ(image.FrameList().FrameAt(i)->HasTransparency(), c.frames[i].Transparent >= 0);
    }
    EXPECT_EQ(image.GlobalColorTable().ColorCount(), 0);
    // The painter list is free again.
    EXPECT_EQ(image.PainterList().Count(), 0u);
  }
}

TEST(MergeColorTables, ComparisonsOrderLargestFirstInSixtyFourBits) {
  ColorTally big, small;
  // 3 << 31 does not fit in 32 bits, so ordering it correctly needs 64-bit arithmetic; the larger
  // count sorts first and compares as negative.
  big.Uses = std::int64_t(3) << 31;
  small.Uses = 1;
  EXPECT_LT(CompareByUses(big, small), 0);
  EXPECT_GT(CompareByUses(small, big), 0);
  big.TallyColor = 0xFFFFFF;
  small.TallyColor = 0;
  EXPECT_LT(CompareByColor(big, small), 0);
  EXPECT_EQ(ColorDistance({255, 0, 0}, {0, 0, 255}), 510);
}

// ---- the background colour, which frames disposed to the background show ------------------------

TEST(BackgroundColour, KeepsItsNameThroughSortAndMerge) {
  struct Case {
    const char* name;
    std::uint8_t background;   // into {Red, Green, Blue, 0x808080}; 4: no colour of the table
    int disposal;              // of the second frame
    bool merge;                // MergeColorTables, else CleanUpFrames with the colour sort
    TColor expected;           // the colour the index names afterwards; -1: beyond the table
  };
  // Frame 0 uses Red once, Green 3 times and Blue 4 times, so sorting moves Red away from index 0.
  // The background index must follow its colour, even when no pixel uses that colour. Index 4,
  // beyond the table, must stay out of range afterwards.
  const Case cases[] = {
      {"used colour, sort", 0, 2, false, Red},
      {"used colour, merge", 0, 2, true, Red},
      {"unused colour, sort", 3, 2, false, 0x808080},
      {"unused colour, merge", 3, 2, true, 0x808080},
      {"no background colour, merge", 4, 2, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    for (TColor color : {Red, Green, Blue, TColor(0x808080)}) image.GlobalColorTable().AppendColor(color);
    image.FileHeader().BackgroundIndex = c.background;
    // Red is the least used, so both the sort and the merge move it.
    AddFrame(image, {0, 0, 4, 2, {}, {0, 1, 1, 1, 2, 2, 2, 2}, 5});
    // The second frame is disposed to background, so the background colour is actually shown.
    AddFrame(image, {1, 0, 2, 2, {}, {1, 2, 2, 1}, 5, c.disposal});
    if (c.merge) image.MergeColorTables();
    else image.CleanUpFrames(CleanupSortColors, ReduceNone, DitherNearest, 8);
    TGIFGlobalColorMap& g = image.GlobalColorTable();
    const int index = image.FileHeader().BackgroundIndex;
    if (c.expected < 0) {
      EXPECT_GE(index, 1 << g.TableBits());
    } else {
      ASSERT_LT(index, g.ColorCount());
      EXPECT_EQ(g.ColorAt(index), c.expected);
    }
  }
}
