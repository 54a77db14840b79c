// Frames rendered into bitmaps and drawn; the image's screen bitmap and drawing.
#include <gtest/gtest.h>

#include "dib_testutil.h"
#include "gdi/canvas.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

// A frame of the given indices on a small local table of distinct greys (index i is grey 10 i + 5).
TGIFSubImage& MakeFrame(TGIFImage& image, int w, int h, const std::vector<int>& pixels, int colours = 8) {
  // The frame is appended to the image at the end and handed back by reference; the tests never
  // delete it themselves.
  auto* f = new TGIFSubImage(&image);
  for (int i = 0; i < colours; ++i) {
    // For example, index 1 draws as 15 and index 7 as 75, the values the tests read back.
    const auto v = static_cast<std::uint8_t>(10 * i + 5);
    f->LocalColorTable().AppendColor(static_cast<TColor>(RGB(v, v, v)));
  }
  f->SetFrameWidth(w);
  f->SetFrameHeight(h);
  // An empty pixel list fills the frame with index 0; otherwise the list must hold at least w * h
  // indices.
  for (int i = 0; i < w * h; ++i) f->PixelData()[i] = static_cast<std::uint8_t>(pixels.empty() ? 0 : pixels[static_cast<std::size_t>(i)]);
  image.AppendFrame(f);
  return *f;
}

void MakeTransparent(TGIFSubImage& f, int index) {
  // The graphic control extension goes into the frame's extension list, where it switches
  // transparency on for one index.
  auto* gce = new TGIFGraphicControlExtension(&f);
  f.FrameExtensions().AppendItem(gce);
  gce->SetTransparencyOn(true);
  gce->SetTransparentIndex(static_cast<std::uint8_t>(index));
}

struct ProgressLog {
  std::vector<std::pair<TProgressStage, int>> calls;
  void Attach(TGIFImage& image) {
    image.OnProgress = [this](TPersistent*, TProgressStage s, int p, bool, const TRect&, const std::string& m) {
      // Only reports that carry the rendering message are kept, each with its stage and
      // percentage.
      if (m == "Rendering...") calls.emplace_back(s, p);
    };
  }
};

}  // namespace

TEST(FrameRender, EmptyAndCachedRenderings) {
  TGIFImage image;
  ProgressLog log;
  log.Attach(image);
  // This frame is never appended and has no size, so there is nothing to render and no progress is
  // reported.
  TGIFSubImage empty(&image);
  EXPECT_EQ(empty.RenderBitmap(), nullptr);
  EXPECT_TRUE(log.calls.empty());

  // A 3 by 50 frame of index 0 gives a rendering that reports progress.
  TGIFSubImage& f = MakeFrame(image, 3, 50, {});
  TBitmap* first = f.RenderBitmap();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PixelFormat(), pf8bit);
  // The second call returns the cached bitmap; since the log is checked after it, it adds no
  // reports.
  EXPECT_EQ(f.RenderBitmap(), first);
  // One rendering reports a start at 0, running at 0 and at 64, and an end at 100.
  const std::vector<std::pair<TProgressStage, int>> want = {
      {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 0}, {TProgressStage::psRunning, 64}, {TProgressStage::psEnding, 100}};
  EXPECT_EQ(log.calls, want);
}

TEST(FrameRender, PlainRenderingOnTheFramePalette) {
  TGIFImage image;
  TGIFSubImage& f = MakeFrame(image, 3, 2, {0, 1, 2, 3, 4, 7});
  TBitmap* b = f.RenderBitmap();
  for (int i = 0; i < 6; ++i) {
    // Pixel i is index i for the first five pixels and index 7 for the last, in rows of three.
    EXPECT_EQ(b->GetPixelValue(i % 3, i / 3), static_cast<std::uint32_t>(i < 5 ? i : 7));
    const int v = 10 * (i < 5 ? i : 7) + 5;
    EXPECT_EQ(b->GetPixelRGB(i % 3, i / 3), RGB(v, v, v));
  }
  // AssignInto a bitmap gives a copy of the rendering.
  TBitmap copy;
  f.AssignInto(&copy);
  EXPECT_EQ(copy.GetPixelRGB(2, 1), RGB(75, 75, 75));
}

TEST(FrameRender, TransparencyMaskLayout) {
  TGIFImage image;
  // Index 5, made transparent, fills every pixel but (1, 0).
  TGIFSubImage& f = MakeFrame(image, 3, 2, {5, 1, 5, 5, 5, 5});
  MakeTransparent(f, 5);
  ASSERT_TRUE(f.HasTransparencyMask());
  const TBitmap* mask = f.TransparencyMask();
  ASSERT_EQ(mask->PixelFormat(), pf1bit);
  // Mask bits run from the most significant bit: 0xA0 is 1010 0000, set for the transparent pixels
  // x = 0 and x = 2 and clear for the opaque x = 1.
  EXPECT_EQ(mask->ScanLine(0)[0], 0xA0);
  // The second byte of each row is zero, padding beyond the three pixels.
  EXPECT_EQ(mask->ScanLine(0)[1], 0x00);
  // All three pixels of row 1 are transparent, which gives 1110 0000.
  EXPECT_EQ(mask->ScanLine(1)[0], 0xE0);
  EXPECT_EQ(mask->ScanLine(1)[1], 0x00);

  // No pixel of the transparent index: no mask, and transparent drawing draws the frame opaque.
  TGIFImage other;
  // Indices 1 and 2 only, so the transparent index 5 marks nothing.
  TGIFSubImage& g = MakeFrame(other, 2, 1, {1, 2});
  MakeTransparent(g, 5);
  EXPECT_FALSE(g.HasTransparencyMask());
  TBitmap canvas(2, 1, pf24bit);
  // The third argument leaves tiling off and the fourth asks for transparent drawing, as in the
  // other DrawFrame calls here.
  g.DrawFrame(canvas.Canvas(), Rect(0, 0, 2, 1), false, true);
  // Pixel 0 is index 1, grey 15, drawn even though transparency was asked for.
  EXPECT_EQ(canvas.GetPixelRGB(0, 0), RGB(15, 15, 15));
}

TEST(FrameRender, TransparentDrawingLeavesMaskedPixels) {
  for (bool stretched : {false, true}) {
    TGIFImage image;
    // Indices 3 and 5 form a checkerboard, with 5 transparent on the anti-diagonal.
    TGIFSubImage& f = MakeFrame(image, 2, 2, {3, 5, 5, 3});
    MakeTransparent(f, 5);
    const int scale = stretched ? 2 : 1;
    TBitmap canvas(2 * scale, 2 * scale, pf24bit);
    canvas.Canvas().Brush.Color = clRed;
    canvas.Canvas().FillRect(Rect(0, 0, 2 * scale, 2 * scale));
    f.DrawFrame(canvas.Canvas(), Rect(0, 0, 2 * scale, 2 * scale), false, true);
    for (int y = 0; y < 2 * scale; ++y)
      for (int x = 0; x < 2 * scale; ++x) {
        // x / scale and y / scale map each canvas pixel back to its frame pixel; odd sums are
        // index 5 and keep the red fill, and the rest show index 3, grey 35.
        const bool masked = (x / scale + y / scale) % 2 == 1;
        EXPECT_EQ(canvas.GetPixelRGB(x, y), masked ? RGB(255, 0, 0) : RGB(35, 35, 35)) << stretched << " " << x << "," << y;
      }
  }
}

TEST(FrameRender, ScaleFrameRect) {
  TGIFImage image;
  image.SetScreenWidth(100);
  image.SetScreenHeight(100);
  auto* f = new TGIFSubImage(&image);
  // The bounds read left, top, width, height, as the expected rectangles show.
  f->SetFrameBounds(10, 20, 30, 40);
  image.AppendFrame(f);
  // A 100 by 100 screen drawn into a 200 by 50 target doubles x and halves y: left 10 * 2 = 20,
  // top 20 / 2 = 10, right (10 + 30) * 2 = 80, bottom (20 + 40) / 2 = 30.
  EXPECT_EQ(f->ScaleFrameRect(Rect(0, 0, 200, 50)), Rect(20, 10, 80, 30));
  // A 100 by 100 target at (5, 5) keeps the scale and shifts everything by 5, giving 15, 25, 45,
  // 65.
  EXPECT_EQ(f->ScaleFrameRect(Rect(5, 5, 105, 105)), Rect(15, 25, 45, 65));
}

TEST(FrameRender, TiledDrawing) {
  struct Case {
    int screenW, screenH;
    TRect target;
    int tiles;
  } cases[] = {{10, 10, Rect(0, 0, 25, 15), 6}, {10, 10, Rect(0, 0, 10, 10), 1}, {20, 10, Rect(0, 0, 25, 15), 4}};
  for (const Case& c : cases) {
    TGIFImage image;
    TGIFSubImage& f = MakeFrame(image, 10, 10, {});
    image.SetScreenWidth(c.screenW);
    image.SetScreenHeight(c.screenH);
    // Count the tiles by their top-left pixels, which each tile paints with index 1.
    f.PixelData()[0] = 1;
    // Dropping any cached rendering makes the next draw use the changed pixel.
    f.FreeRenderedBitmap();
    TBitmap canvas(40, 40, pf24bit);
    f.DrawFrame(canvas.Canvas(), c.target, true, false);
    int tiles = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) tiles += canvas.GetPixelRGB(x, y) == RGB(15, 15, 15);
    EXPECT_EQ(tiles, c.tiles) << c.screenW;
  }
}

TEST(FrameRender, TilingOnAZeroSizedScreenEnds) {
  TGIFImage image;
  TGIFSubImage& f = MakeFrame(image, 2, 2, {});
  // A frame whose screen reports no width: every tile step is still at least one pixel.
  TBitmap canvas(8, 8, pf24bit);
  // Zeroing the header sizes directly gives a screen with no width or height.
  image.FileHeader().LogicalWidth = 0;
  image.FileHeader().LogicalHeight = 0;
  f.StretchDrawFrame(canvas.Canvas(), Rect(0, 0, 8, 8), true, false);
  // The far corner is painted with index 0, grey 5, so tiling covered the canvas and returned.
  EXPECT_EQ(canvas.GetPixelRGB(7, 7), RGB(5, 5, 5));
  EXPECT_EQ(f.ScaleFrameRect(Rect(0, 0, 8, 8)), Rect(-1, -1, -1, -1));  // MulDiv by zero gives -1
}

TEST(FrameRender, DitheredRenderingOnTheWebSafePalette) {
  TGIFImage image;
  image.DrawFlags = DrawDithered;  // dither whatever the display
  ASSERT_TRUE(image.DitherApplies());
  auto* f = new TGIFSubImage(&image);
  f->LocalColorTable().AppendColor(static_cast<TColor>(RGB(255, 255, 255)));  // white: transparent
  f->LocalColorTable().AppendColor(static_cast<TColor>(RGB(128, 128, 128)));
  f->SetFrameWidth(6);
  f->SetFrameHeight(3);
  // Index 0 marks (2, 0), (1, 1) and (2, 1); the last pixel, index 7, lies beyond the two-entry
  // table.
  const int px[] = {1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 7};  // 7 lies beyond the table
  for (int i = 0; i < 18; ++i) f->PixelData()[i] = static_cast<std::uint8_t>(px[i]);
  image.AppendFrame(f);
  MakeTransparent(*f, 0);
  std::vector<std::string> warnings;
  image.WarningHandler = [&](TPersistent*, std::uint8_t, const std::string& m) { warnings.push_back(m); };
  TBitmap* b = f->RenderBitmap();
  ASSERT_NE(b, nullptr);
  // The palette is the web-safe one; transparent pixels hold the lookup's index of white (215),
  // not a number beyond the palette.
  EXPECT_EQ(b->ColorTable()[215].rgbRed, 255);
  // (2, 0) and (1, 1) are index 0, the transparent white.
  EXPECT_EQ(b->GetPixelValue(2, 0), 215u);
  EXPECT_EQ(b->GetPixelValue(1, 1), 215u);
  for (int i = 0; i < 18; ++i) {
    const std::uint32_t v = b->GetPixelValue(i % 6, i / 6);
    // Every index lies within the 216 web-safe entries.
    EXPECT_LT(v, 216u);
    const COLORREF c = b->GetPixelRGB(i % 6, i / 6);
    // Grey 128 and white come out as web-safe greys, whose channels are equal multiples of 51,
    // whatever the dithering picks.
    EXPECT_TRUE(GetRValue(c) % 51 == 0 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << i;
  }
  // The pixel beyond the table draws as entry 0 (white), with one warning.
  EXPECT_EQ(b->GetPixelRGB(5, 2), RGB(255, 255, 255));
  // One warning for the one pixel outside the table.
  EXPECT_EQ(warnings, std::vector<std::string>{gifmsg::InvalidColorIndex});
  ASSERT_NE(f->TransparencyMask(), nullptr);
  // Row 0 has only x = 2 transparent, which gives 0010 0000; row 1 has x = 1 and x = 2, which
  // gives 0110 0000.
  EXPECT_EQ(f->TransparencyMask()->ScanLine(0)[0], 0x20);
  EXPECT_EQ(f->TransparencyMask()->ScanLine(1)[0], 0x60);
}

TEST(FrameRender, CancelledRenderingGivesNone) {
  TGIFImage image;
  TGIFSubImage& f = MakeFrame(image, 4, 4, {});
  image.OnProgress = [](TPersistent*, TProgressStage s, int, bool, const TRect&, const std::string&) {
    // Throwing EAbort at the running stage cancels the rendering.
    if (s == TProgressStage::psRunning) throw EAbort();
  };
  // A cancelled rendering gives no bitmap and leaves none cached.
  EXPECT_EQ(f.RenderBitmap(), nullptr);
  EXPECT_FALSE(f.HasRenderedBitmap());
}

TEST(FrameRender, MaskedStretchBlitBothWays) {
  TBitmap source(2, 1, pf24bit);
  source.SetPixelRGB(0, 0, RGB(0, 200, 0));
  source.SetPixelRGB(1, 0, RGB(0, 0, 200));
  TBitmap mask(2, 1, pf1bit);
  // Mask bit 1 on the second source pixel keeps that pixel from being drawn; the first pixel's bit
  // stays 0, so it is drawn.
  mask.SetPixelValue(1, 0, 1);
  for (int scale : {1, 3}) {
    TBitmap dest(2 * scale, scale, pf24bit);
    dest.Canvas().Brush.Color = clWhite;
    dest.Canvas().FillRect(Rect(0, 0, 2 * scale, scale));
    // At scale 1 the copy is one to one; at scale 3 each source pixel covers three columns and
    // three rows.
    TGIFSubImage::MaskedStretchBlit(dest, 0, 0, 2 * scale, scale, source, 0, 0, 2, 1, mask, 0, 0);
    for (int x = 0; x < 2 * scale; ++x)
      EXPECT_EQ(dest.GetPixelRGB(x, scale - 1), x < scale ? RGB(0, 200, 0) : RGB(255, 255, 255)) << scale << " " << x;
  }
}

TEST(ScreenBitmap, FullFrameIsItsRendering) {
  TGIFImage image;
  // An image with no frames has no screen bitmap.
  EXPECT_EQ(image.RenderScreenBitmap(), nullptr);
  TBitmap out(3, 3, pf24bit);
  image.AssignInto(&out);
  EXPECT_TRUE(out.Empty()) << "an image without frames gives none";

  // A 3 by 2 frame; pixel (2, 1) is index 6, grey 65.
  MakeFrame(image, 3, 2, {1, 2, 3, 4, 5, 6});
  TBitmap* screen = image.RenderScreenBitmap();
  ASSERT_NE(screen, nullptr);
  // The screen bitmap is kept and returned again until it is dropped.
  EXPECT_EQ(image.RenderScreenBitmap(), screen);
  EXPECT_EQ(screen->PixelFormat(), pf8bit);
  image.AssignInto(&out);
  EXPECT_EQ(out.GetPixelRGB(2, 1), RGB(65, 65, 65));
  image.DropScreenBitmap();
  EXPECT_EQ(image.ScreenBitmap(), nullptr);
}

TEST(ScreenBitmap, SmallerFirstFrameIsDrawnAtItsPlace) {
  TGIFImage image;
  image.SetScreenWidth(5);
  image.SetScreenHeight(4);
  auto* f = new TGIFSubImage(&image);
  f->LocalColorTable().AppendColor(static_cast<TColor>(RGB(9, 99, 199)));
  // The frame's 2 by 2 area starts at (2, 1) on the 5 by 4 screen, with index 0 as its one colour;
  // the rest of the screen stays black.
  f->SetFrameBounds(2, 1, 2, 2);
  image.AppendFrame(f);
  TBitmap out;
  image.AssignInto(&out);
  ASSERT_EQ(out.Width(), 5);
  ASSERT_EQ(out.Height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(out.GetPixelRGB(x, y), inside ? RGB(9, 99, 199) : RGB(0, 0, 0)) << x << "," << y;
    }
  // NewScreenBitmap returns the existing screen bitmap when there is one; after DropScreenBitmap
  // it makes a fresh one of the screen's size that is not drawn on.
  TBitmap* fresh = image.NewScreenBitmap();
  EXPECT_EQ(fresh, image.ScreenBitmap()) << "the screen bitmap that exists";
  image.DropScreenBitmap();
  TBitmap* blank = image.NewScreenBitmap();
  EXPECT_EQ(blank->Width(), 5);
  EXPECT_EQ(blank->GetPixelRGB(2, 1), RGB(0, 0, 0)) << "not drawn on";
}

TEST(ScreenBitmap, AssignIntoOtherTargetsIsRefused) {
  TGIFImage image;
  MakeFrame(image, 2, 2, {});
  TGIFImage other;
  // Assigning into another GIF image raises EConvertError.
  EXPECT_THROW(image.AssignInto(&other), EConvertError);
}

TEST(DrawImage, UnanimatedImageDrawsItsFirstFrame) {
  for (TGIFDrawOptions flags : {DrawNone, DrawTiled, DrawTransparent}) {
    TGIFImage image;
    image.DrawFlags = flags;
    // The first frame has its bottom-right pixel at the transparent index 5; the second frame is
    // all index 2 (grey 25), which none of the checked pixels may show.
    TGIFSubImage& a = MakeFrame(image, 2, 2, {1, 1, 1, 5});
    MakeTransparent(a, 5);
    MakeFrame(image, 2, 2, {2, 2, 2, 2});
    TBitmap canvas(4, 4, pf24bit);
    canvas.Canvas().Brush.Color = clRed;
    canvas.Canvas().FillRect(Rect(0, 0, 4, 4));
    // Untiled, the 2 by 2 frame is stretched over the 4 by 4 target, so canvas (3, 3) and (1, 1)
    // map to frame pixels (1, 1) and (0, 0); tiled, it is drawn at its own size and (3, 3) falls
    // on pixel (1, 1) of the tile at (2, 2).
    image.DrawImage(canvas.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(canvas.GetPixelRGB(0, 0), RGB(15, 15, 15)) << EnumValue(flags);
    const COLORREF corner = canvas.GetPixelRGB(3, 3);
    // Index 5 at the corner keeps the red fill when drawn transparent, and otherwise draws as grey
    // 55.
    if (HasAny(flags, DrawTransparent)) EXPECT_EQ(corner, RGB(255, 0, 0));
    else EXPECT_EQ(corner, RGB(55, 55, 55)) << EnumValue(flags);
    // Tiled at its own size: the frame appears again at (2, 0).
    if (HasAny(flags, DrawTiled)) EXPECT_EQ(canvas.GetPixelRGB(2, 0), RGB(15, 15, 15));
    else EXPECT_EQ(canvas.GetPixelRGB(1, 1), RGB(15, 15, 15));
  }
  TGIFImage empty;
  TBitmap canvas(2, 2, pf24bit);
  empty.DrawImage(canvas.Canvas(), Rect(0, 0, 2, 2));  // nothing to draw, nothing happens
}

TEST(BlackAndWhite, MonochromeImageAsAReducer) {
  const auto source = dibtest::MakeTestPicture(64, 48, 7);
  // Add colours on both sides of the threshold.
  for (int x = 0; x < 64; ++x) {
    // Row 0 gets greys 120 to 135 and row 1 gets reds 127 to 129 over green and blue of 127; both
    // straddle the threshold.
    const auto v = static_cast<std::uint8_t>(120 + x % 16);
    source->SetPixelRGB(x, 0, RGB(v, v, v));
    source->SetPixelRGB(x, 1, RGB(static_cast<std::uint8_t>(127 + x % 3), 127, 127));
  }
  TGIFImage image;
  image.ReductionMode = ReduceMonochrome;
  image.DitherKind = DitherNearest;
  // The reduction mode and dither are set before the source is assigned.
  image.AssignFrom(source.get());
  TBitmap result;
  result.Assign(&image);
  ASSERT_EQ(result.Width(), 64);
  ASSERT_EQ(result.Height(), 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const COLORREF s = source->GetPixelRGB(x, y);
      // The luma weights sum to 256 and 32512 is 127 times 256: grey 127 gives exactly 32512 and
      // is black, while grey 128 gives 32768 and is white.
      const bool black = 77 * GetRValue(s) + 150 * GetGValue(s) + 29 * GetBValue(s) <= 32512;
      ASSERT_EQ(result.GetPixelRGB(x, y), black ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  // Assigning from the source leaves it at 24 bits.
  EXPECT_EQ(source->PixelFormat(), pf24bit);
}
