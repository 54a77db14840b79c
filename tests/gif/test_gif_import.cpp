// Frames filled from bitmaps and other graphics.
#include <gtest/gtest.h>

#include "error_testutil.h"

#include <tuple>

#include "dib_testutil.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

using RGB3 = std::tuple<int, int, int>;

// One OnProgress call as recorded, for checking stage, percent and message.
struct ProgressCall {
  TProgressStage stage;
  int percent;
  std::string message;
};

// The table's colours in entry order, as tuples that compare directly.
std::vector<RGB3> TableOf(const TGIFColorMap& t) {
  std::vector<RGB3> out;
  for (int i = 0; i < t.ColorCount(); ++i) out.emplace_back(t.Entries()[i].Red, t.Entries()[i].Green, t.Entries()[i].Blue);
  return out;
}

// The frame's indices, PixelDataSize of them, in buffer order.
std::vector<int> PixelsOf(TGIFSubImage& f) {
  std::vector<int> out;
  for (std::int64_t i = 0; i < f.PixelDataSize(); ++i) out.push_back(f.PixelData()[i]);
  return out;
}

using giftest::ErrorOf;

}  // namespace

TEST(FrameImport, EightBitSourceKeepsItsIndicesAndWholeTable) {
  TGIFImage image;
  TBitmap source(3, 2, pf8bit);
  std::vector<RGBQUAD> table(256);
  // RGBQUAD holds blue, green, red, reserved, so entry i is red 2, green 1, blue i, and entry 7
  // reads back as (2, 1, 7).
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = RGBQUAD{static_cast<std::uint8_t>(i), 1, 2, 0};
  source.SetColorTable(table);
  // Pixel i goes to column i % 3 of row i / 3, so row-major order gives 200 to 205.
  for (int i = 0; i < 6; ++i) source.SetPixelValue(i % 3, i / 3, static_cast<std::uint32_t>(200 + i));
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&source));
  EXPECT_EQ(PixelsOf(f), (std::vector<int>{200, 201, 202, 203, 204, 205}));
  // The whole 256-entry table is copied, not just the six entries used.
  EXPECT_EQ(f.LocalColorTable().ColorCount(), 256);
  EXPECT_EQ(TableOf(f.LocalColorTable())[7], RGB3(2, 1, 7));
  // Importing leaves the source's pixel format as it was.
  EXPECT_EQ(source.PixelFormat(), pf8bit);
}

TEST(FrameImport, PackedRowsOfFourAndOneBit) {
  TGIFImage image;
  TBitmap nibbles(2, 1, pf4bit);
  // 0x3A packs two 4-bit pixels, high nibble first: 3, then 10.
  nibbles.ScanLine(0)[0] = 0x3A;
  TGIFSubImage& a = *image.FrameList().FrameAt(image.AppendFrame(&nibbles));
  EXPECT_EQ(PixelsOf(a), (std::vector<int>{3, 10}));
  // A 4-bit source gets a 16-entry table.
  EXPECT_EQ(a.LocalColorTable().ColorCount(), 16);

  TBitmap bits(8, 1, pf1bit);
  // 0xA0 is 10100000, read from the top bit: 1, 0, 1, then five 0s.
  bits.ScanLine(0)[0] = 0xA0;
  TGIFSubImage& b = *image.FrameList().FrameAt(image.AppendFrame(&bits));
  EXPECT_EQ(PixelsOf(b), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TableOf(b.LocalColorTable()), (std::vector<RGB3>{{0, 0, 0}, {255, 255, 255}}));
}

TEST(FrameImport, TrueColourUnderEveryMode) {
  auto source = dibtest::MakeTestPicture(21, 13);
  // Every mode 1 to 8 with every dither 0 to 6, 56 pairs, each checked against ReduceBitmapColors
  // called with the same mode and dither.
  for (int mode = 1; mode <= 8; ++mode)
    for (int dither = 0; dither <= 6; ++dither) {
      TGIFImage image;
      image.ReductionMode = static_cast<TColorReduction>(mode);
      image.DitherKind = static_cast<TDitherMode>(dither);
      TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(source.get()));
      const auto expected = ReduceBitmapColors(*source, static_cast<TColorReduction>(mode), static_cast<TDitherMode>(dither), 8, 0);
      std::vector<int> want;
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) want.push_back(static_cast<int>(expected->GetPixelValue(x, y)));
      ASSERT_EQ(PixelsOf(f), want) << mode << " " << dither;
      // In each pair the frame gets a full 256-entry table, even where fewer colours are used.
      ASSERT_EQ(f.LocalColorTable().ColorCount(), 256);
      EXPECT_EQ(image.Width(), 21);
      EXPECT_EQ(image.Height(), 13);
    }
}

TEST(FrameImport, DefaultModeIsWebSafe) {
  TGIFImage image;
  auto source = dibtest::MakeTestPicture(200, 100);
  // AppendFrame returns the new frame's index: 0 here and 1 for the second call below.
  EXPECT_EQ(image.AppendFrame(source.get()), 0);
  EXPECT_EQ(image.Width(), 200);
  EXPECT_EQ(image.Height(), 100);
  TGIFSubImage& f = *image.FrameList().FrameAt(0);
  const auto table = TableOf(f.LocalColorTable());
  for (int p : PixelsOf(f)) {
    // Web-safe colours have 6 levels per channel, 0, 51 and so on up to 255, 216 entries in all;
    // each used index must be below 216 and each channel a multiple of 51.
    ASSERT_LT(p, 216);
    const auto [r, g, b] = table[static_cast<std::size_t>(p)];
    ASSERT_TRUE(r % 51 == 0 && g % 51 == 0 && b % 51 == 0);
  }
  EXPECT_EQ(image.AppendFrame(source.get()), 1);
}

TEST(FrameImport, TrueColourWithoutReduction) {
  TGIFImage image;
  image.ReductionMode = ReduceNone;
  TBitmap source(2, 2, pf24bit);
  source.SetPixelRGB(0, 0, RGB(255, 0, 0));
  source.SetPixelRGB(1, 0, RGB(255, 0, 0));
  source.SetPixelRGB(0, 1, RGB(0, 0, 255));
  source.SetPixelRGB(1, 1, RGB(255, 0, 0));
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&source));
  // Without reduction the table holds just the two colours present; red, used three times, gets 0
  // and blue gets 1.
  EXPECT_EQ(TableOf(f.LocalColorTable()), (std::vector<RGB3>{{255, 0, 0}, {0, 0, 255}}));
  EXPECT_EQ(PixelsOf(f), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_FALSE(f.LocalColorTable().SortedByUsage());
}

TEST(FrameImport, TooManyTrueColoursOverflowAndLeaveTheImage) {
  TGIFImage image;
  image.ReductionMode = ReduceNone;
  TBitmap source(300, 1, pf24bit);
  // Red wraps at 256 while green steps from 0 to 1, so all 300 pixels differ, more than a
  // 256-entry table holds.
  for (int x = 0; x < 300; ++x) source.SetPixelRGB(x, 0, RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x / 256), 7));
  std::vector<ProgressCall> calls;
  image.OnProgress = [&](TPersistent*, TProgressStage s, int p, bool, const TRect&, const std::string& m) { calls.push_back({s, p, m}); };
  EXPECT_EQ(ErrorOf([&] { image.AppendFrame(&source); }), gifmsg::ColorTableOverflow);
  // The failed frame is not left in the image, and progress still closes with psEnding at 0
  // percent.
  EXPECT_TRUE(image.IsEmptyImage());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(calls.back().percent, 0);
}

TEST(FrameImport, ProgressEveryThirtyTwoRows) {
  TGIFImage image;
  TBitmap source(3, 40, pf24bit);
  std::vector<ProgressCall> calls;
  image.OnProgress = [&](TPersistent*, TProgressStage s, int p, bool, const TRect&, const std::string& m) { calls.push_back({s, p, m}); };
  image.AppendFrame(&source);
  // 40 rows give a start, a report at row 0, one at row 32 (32 of 40 being 80 percent), then the
  // end at 100.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].stage, TProgressStage::psStarting);
  EXPECT_EQ(calls[1].stage, TProgressStage::psRunning);
  EXPECT_EQ(calls[1].percent, 0);
  EXPECT_EQ(calls[2].percent, 80);
  EXPECT_EQ(calls[3].stage, TProgressStage::psEnding);
  EXPECT_EQ(calls[3].percent, 100);
  for (const auto& c : calls) EXPECT_EQ(c.message, "Converting...");

  // An empty source leaves an empty frame and sends nothing: no start, so no end.
  calls.clear();
  TGIFSubImage frame(&image);
  // Zero width makes the source empty.
  TBitmap empty(0, 5, pf24bit);
  frame.AssignFrom(&empty);
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_TRUE(calls.empty());
}

TEST(FrameImport, TransparentBitmapGetsAMaskColour) {
  struct Case {
    int colours;
    bool transparent;
  } cases[] = {{256, false}, {200, true}};
  for (const Case& c : cases) {
    TGIFImage image;
    image.ReductionMode = ReduceNone;
    TBitmap source(c.colours, 2, pf24bit);
    // Both rows hold (x, 9, 9) in column x, one colour per column.
    for (int x = 0; x < c.colours; ++x) source.SetPixelRGB(x, 0, RGB(static_cast<std::uint8_t>(x), 9, 9));
    for (int x = 0; x < c.colours; ++x) source.SetPixelRGB(x, 1, RGB(static_cast<std::uint8_t>(x), 9, 9));
    source.SetPixelRGB(5, 0, RGB(1, 200, 3));  // replaces colour 5 in one pixel only
    source.SetPixelRGB(5, 1, RGB(1, 200, 3));
    source.SetTransparentColor(static_cast<TColor>(RGB(1, 200, 3)));
    source.SetTransparent(true);
    TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&source));
    const int count = f.LocalColorTable().ColorCount();
    if (!c.transparent) {
      EXPECT_FALSE(f.HasTransparency());
      EXPECT_EQ(f.FrameExtensions().ItemCount(), 0);
      EXPECT_EQ(count, 256);
      continue;
    }
    ASSERT_TRUE(f.HasTransparency());
    ASSERT_NE(f.ControlExtension(), nullptr);
    // The mask colour is the last entry; both key-colour pixels now point to it, while their
    // neighbours keep their own entries.
    EXPECT_EQ(f.ControlExtension()->TransparentIndex(), count - 1);
    EXPECT_EQ(TableOf(f.LocalColorTable()).back(), RGB3(0, 0, 0));
    EXPECT_EQ(count, 201);
    EXPECT_EQ(f.PixelAt(5, 0), count - 1);
    EXPECT_EQ(f.PixelAt(5, 1), count - 1);
    EXPECT_NE(f.PixelAt(4, 0), count - 1);
  }
}

TEST(FrameImport, MaskOverNoPixelAddsNothing) {
  TGIFImage image;
  image.ReductionMode = ReduceNone;
  TBitmap source(4, 1, pf24bit);
  source.SetPixelRGB(0, 0, RGB(1, 1, 1));
  source.SetPixelRGB(1, 0, RGB(2, 2, 2));
  source.SetPixelRGB(2, 0, RGB(2, 2, 2));
  source.SetPixelRGB(3, 0, RGB(2, 2, 2));
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&source));
  TBitmap none(4, 1, pf1bit);
  // A 1-bit mask with no pixel set.
  f.ApplyMaskBitmap(none);
  // Sorted by use, and nothing else: no extra colour, no extension.
  EXPECT_EQ(TableOf(f.LocalColorTable()), (std::vector<RGB3>{{2, 2, 2}, {1, 1, 1}}));
  // (2,2,2) is used three times, so it takes index 0 and (1,1,1) index 1, giving pixels 1, 0, 0,
  // 0.
  EXPECT_EQ(PixelsOf(f), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(f.FrameExtensions().ItemCount(), 0);
}

TEST(FrameImport, MaskIsAppliedOnlyWhereItOverlapsTheFrame) {
  struct Case {
    int w, h;
  } masks[] = {{2, 1}, {9, 7}};
  for (const Case& m : masks) {
    TGIFImage image;
    image.ReductionMode = ReduceNone;
    TBitmap source(4, 3, pf24bit);
    source.SetPixelRGB(3, 2, RGB(50, 50, 50));
    TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&source));
    TBitmap mask(m.w, m.h, pf1bit);
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) mask.SetPixelValue(x, y, 1);
    f.ApplyMaskBitmap(mask);
    const int t = f.ControlExtension()->TransparentIndex();
    int transparent = 0;
    for (int p : PixelsOf(f)) transparent += p == t;
    EXPECT_EQ(transparent, std::min(m.w, 4) * std::min(m.h, 3)) << m.w;
  }
}

TEST(FrameImport, RefusedSources) {
  TGIFImage image;
  // No mode or dither kind to reduce with: a clear error instead of rows of an empty bitmap.
  for (auto [mode, dither] : {std::pair{10, 0}, std::pair{9, 0}, std::pair{6, 7}}) {
    image.ReductionMode = static_cast<TColorReduction>(mode);
    image.DitherKind = static_cast<TDitherMode>(dither);
    auto source = dibtest::MakeTestPicture(4, 4);
    EXPECT_EQ(ErrorOf([&] { image.AppendFrame(source.get()); }), gifmsg::InvalidReductionMethod) << mode << dither;
    EXPECT_TRUE(image.IsEmptyImage());
  }
  image.ReductionMode = ReduceWebSafe;
  image.DitherKind = DitherNearest;
  // 65536 is one past the largest width GIF's 16-bit fields hold; 65535 is accepted, and as frame
  // 0, since the refused frames left the image empty.
  TBitmap wide(65536, 1, pf24bit);
  EXPECT_EQ(ErrorOf([&] { image.AppendFrame(&wide); }), gifmsg::InvalidImageDimensions);
  EXPECT_TRUE(image.IsEmptyImage());
  TBitmap widest(65535, 1, pf8bit);
  EXPECT_EQ(image.AppendFrame(&widest), 0);
}

TEST(FrameImport, AssignmentCornerCases) {
  TGIFImage image;
  auto source = dibtest::MakeTestPicture(5, 4);
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(source.get()));
  const auto before = PixelsOf(f);
  // Assigning a frame to itself leaves its pixels unchanged; assigning null empties it, table
  // included.
  f.AssignFrom(&f);
  EXPECT_EQ(PixelsOf(f), before);
  f.AssignFrom(nullptr);
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(f.LocalColorTable().ColorCount(), 0);
}

TEST(FrameImport, CopyOfAFrameOwnsItsExtensions) {
  TGIFImage image;
  auto source = dibtest::MakeTestPicture(5, 4);
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(source.get()));
  auto* gce = new TGIFGraphicControlExtension(&f);
  gce->SetFrameDelay(7);
  f.FrameExtensions().AppendItem(gce);
  auto* loop = new TGIFAppExtNSLoop(&f);
  f.FrameExtensions().AppendItem(loop);
  TGIFSubImage copy(&image);
  // The copy gets its own extension objects with the same values: two items, a control extension
  // other than gce, and delay 7.
  copy.AssignFrom(&f);
  ASSERT_EQ(copy.FrameExtensions().ItemCount(), 2);
  ASSERT_NE(copy.ControlExtension(), nullptr);
  EXPECT_NE(copy.ControlExtension(), gce);
  EXPECT_EQ(copy.ControlExtension()->FrameDelay(), 7);
  EXPECT_EQ(PixelsOf(copy), PixelsOf(f));
}

TEST(FrameImport, OtherGraphicsAreDrawnIntoABitmap) {
  // A graphic that is neither a bitmap nor anything a bitmap can take: drawn instead.
  class Stripes : public TGraphic {
  public:
    bool Empty() const override { return false; }
    int Width() const override { return 4; }
    int Height() const override { return 2; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    // Odd columns white, even ones black; reduced to monochrome, black becomes 0 and white 1 in
    // the 4x2 frame.
    void Draw(TCanvas& canvas, const TRect& r) override {
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) canvas.SetPixel(x, y, (x % 2) ? clWhite : clBlack);
    }
  } stripes;
  TGIFImage image;
  image.ReductionMode = ReduceMonochrome;
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&stripes));
  EXPECT_EQ(PixelsOf(f), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(FrameImport, MetafileMaskFromWhereItPainted) {
  // A metafile-like graphic paints only its left half; the right half becomes transparent.
  class HalfPainter : public TGraphic {
  public:
    // The class name TMetafile marks the graphic as a metafile, whose unpainted pixels become
    // transparent.
    std::string ClassName() const override { return "TMetafile"; }
    bool Empty() const override { return false; }
    int Width() const override { return 4; }
    int Height() const override { return 1; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    void Draw(TCanvas& canvas, const TRect& r) override {
      canvas.SetPixel(r.Left, r.Top, clRed);
      canvas.SetPixel(r.Left + 1, r.Top, clWhite);
    }
  } half;
  TGIFImage image;
  image.ReductionMode = ReduceNone;
  TGIFSubImage& f = *image.FrameList().FrameAt(image.AppendFrame(&half));
  ASSERT_TRUE(f.HasTransparency());
  const int t = f.ControlExtension()->TransparentIndex();
  // Columns 0 and 1 were painted red and white; columns 2 and 3 were not, so they take the
  // transparent index.
  EXPECT_NE(f.PixelAt(0, 0), t);
  EXPECT_NE(f.PixelAt(1, 0), t);
  EXPECT_EQ(f.PixelAt(2, 0), t);
  EXPECT_EQ(f.PixelAt(3, 0), t);
}
