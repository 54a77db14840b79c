// The effect catalogue, the preview's fit-and-resize and the output effects on the work image.
#include <gtest/gtest.h>

#include "imaging/frame_effects.h"
#include "imaging_test_support.h"

namespace {

// Tags 0 to 11 must map both ways. The name stored at each index and `EffectOf` of that name
// agree, so the catalogue and the enum have to change together.
TEST(FrameEffects, CatalogueNamesInTagOrder) {
  const char* names[] = {"None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
                         "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};
  for (int tag = 0; tag < 12; ++tag) {
    EXPECT_EQ(EffectNames[static_cast<std::size_t>(tag)], names[tag]);
    EXPECT_EQ(EffectOf(names[tag]), static_cast<TFrameEffect>(tag));
  }
  // `EffectOf` matches names exactly, with no change of case and no trimming. Any name it does not
  // know, including the empty string, falls back to `None` and does not fail.
  for (const char* other : {"none", "Grayscale", "Black/white", "Red ", "", "Sepia"})
    EXPECT_EQ(EffectOf(other), TFrameEffect::None) << other;
}

// Each fit scales the source to touch the bounds on one axis and centres it on the other. For
// example, 640 x 480 in 478 x 318 is height-bound: 640 * 318 / 480 = 424 wide, and (478 - 424) / 2
// = 27 gives 27 to 451. For 1920 x 1080 the width binds: 478 * 1080 / 1920 rounds down to 268, and
// (318 - 268) / 2 = 25 gives 25 to 293.
TEST(FitRectKeepAspect, EdgeCases) {
  struct Case {
    TRect source, bounds, expected;
  } cases[] = {
      // 720 / b falls just below 477 with b held as a double, so the margin is just above one half.
      {Rect(0, 0, 720, 480), Rect(0, 0, 478, 318), Rect(1, 0, 477, 318)},
      {Rect(0, 0, 1920, 1080), Rect(0, 0, 478, 318), Rect(0, 25, 478, 293)},
      {Rect(0, 0, 640, 480), Rect(0, 0, 478, 318), Rect(27, 0, 451, 318)},
      {Rect(0, 0, 320, 240), Rect(0, 0, 478, 318), Rect(27, 0, 451, 318)},
      {Rect(0, 0, 1000, 1), Rect(0, 0, 478, 318), Rect(0, 159, 478, 159)},
      {Rect(0, 0, 640, 480), Rect(10, 20, 488, 338), Rect(37, 20, 461, 338)},
      {Rect(0, 0, 478, 318), Rect(0, 0, 478, 318), Rect(0, 0, 478, 318)},
      // Empty or odd bounds and degenerate sources never give a negative size.
      {Rect(0, 0, 640, 480), Rect(5, 5, 5, 5), Rect(5, 5, 5, 5)},
      {Rect(0, 0, 640, 480), Rect(0, 0, 0, 318), Rect(0, 0, 0, 0)},
      {Rect(0, 0, 0, 10), Rect(0, 0, 7, 7), Rect(3, 0, 4, 7)},
      {Rect(0, 0, 10, 0), Rect(0, 0, 7, 7), Rect(0, 3, 7, 4)},
      {Rect(0, 0, 0, 0), Rect(0, 0, 7, 7), Rect(0, 3, 7, 4)},
  };
  // Besides the exact rectangle, every case must keep width and height at zero or above, even for
  // zero-sized sources or bounds.
  for (const Case& c : cases) {
    const TRect r = FitRectKeepAspect(c.source, c.bounds);
    EXPECT_EQ(r, c.expected) << c.source.Width() << "x" << c.source.Height() << " in " << c.bounds.Width() << "x"
                             << c.bounds.Height() << ": got " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    EXPECT_GE(r.Width(), 0);
    EXPECT_GE(r.Height(), 0);
  }
}

// A 478 x 318 preview surface painted red, so that the black fill shows where it reaches.
struct Preview {
  TBitmap surface{478, 318, pf24bit};
  Preview() {
    // Red is a colour that neither the picture nor the black letterbox uses, so any red pixel left
    // afterwards shows an area that was not painted.
    surface.Canvas().Brush.Color = clRed;
    surface.Canvas().FillRect(Rect(0, 0, 478, 318));
  }
  Bgr At(int x, int y) const { return PixelAt(surface, x, y); }
};

// `DrawFrameWithEffect` resizes the frame in place to the fitted 424 x 318 and paints black
// margins. Columns 0 to 26 and 451 to 477 are black, and 27 to 450 hold the picture.
TEST(DrawFrameWithEffect, LetterboxesAndLeavesTheFittedPictureInTheBitmap) {
  Preview preview;
  TBitmap frame;
  Fill(frame, 640, 480, [](int, int) { return Bgr{10, 200, 30}; });
  DrawFrameWithEffect(preview.surface.Canvas(), frame, TFrameEffect::None);
  EXPECT_EQ(frame.Width(), 424);
  EXPECT_EQ(frame.Height(), 318);
  EXPECT_EQ(preview.At(26, 100), (Bgr{0, 0, 0}));
  EXPECT_EQ(preview.At(27, 0), (Bgr{10, 200, 30}));
  EXPECT_EQ(preview.At(450, 317), (Bgr{10, 200, 30}));
  EXPECT_EQ(preview.At(451, 100), (Bgr{0, 0, 0}));
}

// A 1000 x 1 frame fits as 478 x 0, so the frame ends with no rows and the whole surface is filled
// black. The test samples every 59th column of every 53rd row.
TEST(DrawFrameWithEffect, PictureWithNoFittedHeightShowsOnlyBlack) {
  Preview preview;
  TBitmap frame;
  Fill(frame, 1000, 1, [](int, int) { return Bgr{255, 255, 255}; });
  DrawFrameWithEffect(preview.surface.Canvas(), frame, TFrameEffect::Invert);
  EXPECT_EQ(frame.Height(), 0);
  for (int y = 0; y < 318; y += 53)
    for (int x = 0; x < 478; x += 59) EXPECT_EQ(preview.At(x, y), (Bgr{0, 0, 0}));
}

// With an empty frame nothing is drawn, not even the black fill, so the red background is still
// there.
TEST(DrawFrameWithEffect, EmptyBitmapDoesNothing) {
  Preview preview;
  TBitmap frame(0, 0, pf24bit);
  DrawFrameWithEffect(preview.surface.Canvas(), frame, TFrameEffect::Invert);
  EXPECT_EQ(preview.At(0, 0), (Bgr{255, 0, 0}));
  EXPECT_EQ(preview.At(240, 160), (Bgr{255, 0, 0}));
}

// One colour through the preview and the output form of an effect.
struct EffectCase {
  const char* effect;
  Bgr in, preview, output;
};

// Worked values: Invert maps 200, 100, 50 to 55, 155, 205. Output grey is (200 * 21 + 100 * 71 +
// 50 * 8) / 100 = 117. Brighten turns 128 into 255 - (127 * 127 >> 8) = 192. An unknown name acts
// as `None`. A uniform frame leaves Blur and Sharpen unchanged and embosses to 127.
const EffectCase kEffectCases[] = {
    {"None", {200, 100, 50}, {200, 100, 50}, {200, 100, 50}},
    {"Unknown", {200, 100, 50}, {200, 100, 50}, {200, 100, 50}},
    {"Red", {200, 100, 50}, {200, 0, 0}, {200, 0, 0}},
    {"Green", {200, 100, 50}, {0, 100, 0}, {0, 100, 0}},
    {"Blue", {200, 100, 50}, {0, 0, 50}, {0, 0, 50}},
    {"Invert", {200, 100, 50}, {55, 155, 205}, {55, 155, 205}},
    // Equal weights in the preview, 21/71/8 on output.
    {"GrayScale", {128, 128, 128}, {128, 128, 128}, {128, 128, 128}},
    {"GrayScale", {200, 100, 50}, {115, 115, 115}, {117, 117, 117}},
    {"Brighten", {0, 128, 255}, {1, 192, 255}, {1, 192, 255}},
    {"Emboss", {90, 20, 240}, {127, 127, 127}, {127, 127, 127}},
    {"Blur", {90, 20, 240}, {90, 20, 240}, {90, 20, 240}},
    {"Sharpen", {90, 20, 240}, {90, 20, 240}, {90, 20, 240}},
    // The monochrome lookup: black where 77R + 150G + 29B <= 32512.
    {"Black/White", {127, 127, 127}, {0, 0, 0}, {0, 0, 0}},
    {"Black/White", {128, 128, 128}, {255, 255, 255}, {255, 255, 255}},
    {"Black/White", {0, 0, 255}, {0, 0, 0}, {0, 0, 0}},
};

// The frame itself is checked at (200, 100), and the surface at (240, 100), which is the same
// pixel shifted by the 40-column margin. Column 39 must still be margin.
TEST(FrameEffects, PreviewFormOnAUniformFrame) {
  for (const EffectCase& c : kEffectCases) {
    Preview preview;
    TBitmap frame;
    Fill(frame, 50, 40, [&](int, int) { return c.in; });
    DrawFrameWithEffect(preview.surface.Canvas(), frame, EffectOf(c.effect));
    ASSERT_EQ(frame.Width(), 398) << c.effect;  // 50 x 40 fits as 398 x 318 at (40, 0)
    EXPECT_EQ(PixelAt(frame, 200, 100), c.preview) << c.effect << " " << c.in;
    EXPECT_EQ(preview.At(240, 100), c.preview) << c.effect << " " << c.in;
    EXPECT_EQ(preview.At(39, 100), (Bgr{0, 0, 0})) << c.effect;
  }
}

// The output form works on the view's 9 x 7 image in place. It must leave exactly one layer and
// keep the width unchanged.
TEST(FrameEffects, OutputFormOnTheWorkImage) {
  for (const EffectCase& c : kEffectCases) {
    TImageEnView view;
    Fill(view.IOBitmap(), 9, 7, [&](int, int) { return c.in; });
    ApplyOutputEffect(view, EffectOf(c.effect));
    EXPECT_EQ(view.LayersCount(), 1) << c.effect;
    EXPECT_EQ(view.IOBitmap().Width(), 9) << c.effect;
    EXPECT_EQ(PixelAt(view.IOBitmap(), 4, 3), c.output) << c.effect << " " << c.in;
  }
}

// After Red only the red channel survives, at 60 * x. Inverting then turns (3, 2) from 180, 0, 0
// into 75, 255, 255, which shows the rows and columns were not mirrored.
TEST(FrameEffects, OutputEffectsKeepPixelPositions) {
  // A picture that differs from top to bottom and left to right comes back the right way round.
  TImageEnView view;
  Fill(view.IOBitmap(), 4, 3, [](int x, int y) { return Bgr{60 * x, 100 * y, 7}; });
  ApplyOutputEffect(view, TFrameEffect::Red);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(view.IOBitmap(), x, y), (Bgr{60 * x, 0, 0}));
  ApplyOutputEffect(view, TFrameEffect::Invert);
  EXPECT_EQ(PixelAt(view.IOBitmap(), 3, 2), (Bgr{75, 255, 255}));
}

// Each value should come out as 255 - ((255 - v)^2 >> 8), so 0 gives 1 and 255 stays 255.
// Afterwards there must be a single layer with layer 0 current.
TEST(FrameEffects, BrightenBlendsThePictureWithItself) {
  for (int v : {0, 1, 64, 128, 200, 254, 255}) {
    TImageEnView view;
    Fill(view.IOBitmap(), 2, 2, [&](int, int) { return Bgr{v, v, v}; });
    BrightenView(view);
    const int expected = 255 - (((255 - v) * (255 - v)) >> 8);
    EXPECT_EQ(PixelAt(view.IOBitmap(), 1, 1), (Bgr{expected, expected, expected})) << v;
    EXPECT_EQ(view.LayersCount(), 1);
    EXPECT_EQ(view.CurrentLayer(), 0);
  }
}

}  // namespace
