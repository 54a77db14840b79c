/*
 * Tests the drawing operations on TBitmap: clipped fills, raster operations in copies, stretched
 * and mirrored blits, one-bit masks, masked copies, and drawing one picture onto another. Each
 * test builds small bitmaps and draws through Canvas() or the free StretchBlt and MaskBlt
 * functions. It then checks single pixels with GetPixelRGB. Filled is the shared helper for a
 * bitmap of one colour.
 */
#include <gtest/gtest.h>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"

namespace {

// Sets the brush to c and fills the whole w by h area. The format defaults to pf24bit.
std::unique_ptr<TBitmap> Filled(int w, int h, COLORREF c, TPixelFormat f = pf24bit) {
  auto b = std::make_unique<TBitmap>(w, h, f);
  b->Canvas().Brush.Color = static_cast<TColor>(c);
  b->Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

}  // namespace

TEST(Canvas, FillIsClipped) {
  auto b = Filled(4, 4, RGB(0, 0, 0));
  b->Canvas().Brush.Color = clRed;
  // The rectangle overlaps the 4x4 bitmap only in columns 2 to 3 and rows 0 to 2. Right and bottom
  // are exclusive, so (3,3) stays black and (1,0) is left of the fill.
  b->Canvas().FillRect(Rect(2, -5, 10, 3));
  EXPECT_EQ(b->GetPixelRGB(3, 0), RGB(255, 0, 0));
  EXPECT_EQ(b->GetPixelRGB(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(b->GetPixelRGB(3, 3), RGB(0, 0, 0));
  b->Canvas().Brush.Color = clBtnFace;  // system colours resolve through the theme
  b->Canvas().FillRect(Rect(0, 3, 1, 4));
  EXPECT_EQ(b->GetPixelRGB(0, 3), ColorToRGB(clBtnFace));
}

TEST(Canvas, RasterOperations) {
  struct Case {
    TCopyMode mode;
    COLORREF result;
  } cases[] = {{cmSrcCopy, RGB(0x0F, 0xF0, 0x33)},
               {cmSrcAnd, RGB(0x0F & 0x55, 0xF0 & 0x55, 0x33 & 0x55)},
               {cmSrcPaint, RGB(0x0F | 0x55, 0xF0 | 0x55, 0x33 | 0x55)},
               {cmSrcInvert, RGB(0x0F ^ 0x55, 0xF0 ^ 0x55, 0x33 ^ 0x55)},
               {cmBlackness, RGB(0, 0, 0)},
               {cmWhiteness, RGB(255, 255, 255)}};
  auto source = Filled(2, 2, RGB(0x0F, 0xF0, 0x33));
  for (const Case& c : cases) {
    auto dest = Filled(3, 3, RGB(0x55, 0x55, 0x55));
    dest->Canvas().CopyMode = c.mode;
    // The 2x2 source covers the destination from (1,1) to (2,2). (2,2) shows the result of the
    // mode, while (0,0) lies outside and keeps the grey.
    dest->Canvas().CopyRect(Rect(1, 1, 3, 3), source->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(dest->GetPixelRGB(2, 2), c.result) << std::hex << c.mode;
    EXPECT_EQ(dest->GetPixelRGB(0, 0), RGB(0x55, 0x55, 0x55)) << std::hex << c.mode;
  }
}

TEST(Canvas, StretchedAndMirroredCopies) {
  TBitmap src(2, 1, pf24bit);
  src.SetPixelRGB(0, 0, RGB(255, 0, 0));
  src.SetPixelRGB(1, 0, RGB(0, 0, 255));
  TBitmap dest(4, 2, pf24bit);
  // Each of the two source pixels fills two columns and both rows of the 4x2 destination.
  StretchBlt(dest, Rect(0, 0, 4, 2), src, Rect(0, 0, 2, 1), cmSrcCopy);
  const COLORREF stretched[4] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.GetPixelRGB(x, 1), stretched[x]) << x;
  // A left edge of 4 and a right edge of 0 mirror the copy. Row 0 is overwritten and reads blue,
  // blue, red, red.
  StretchBlt(dest, Rect(4, 0, 0, 2), src, Rect(0, 0, 2, 1), cmSrcCopy);  // mirrored
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.GetPixelRGB(x, 0), stretched[3 - x]) << x;
  // Into an 8-bit bitmap, colours go to the nearest entry of its table.
  TBitmap indexed(2, 1, pf8bit);
  StretchBlt(indexed, Rect(0, 0, 2, 1), src, Rect(0, 0, 2, 1), cmSrcCopy);
  // Pure red comes back unchanged from the 8-bit bitmap.
  EXPECT_EQ(indexed.GetPixelRGB(0, 0), RGB(255, 0, 0));
}

TEST(Canvas, OneBitMasks) {
  TBitmap picture(3, 2, pf24bit);
  picture.SetPixelRGB(1, 0, RGB(9, 9, 9));
  picture.SetPixelRGB(2, 1, RGB(9, 9, 9));
  // Bits are packed high bit first. x = 1 in row 0 gives 0x40, and x = 2 in row 1 gives 0x20. The
  // other pixels are not RGB(9,9,9), so their bits stay clear.
  const auto mask = picture.CreateMask(static_cast<TColor>(RGB(9, 9, 9)));
  ASSERT_EQ(mask->PixelFormat(), pf1bit);
  EXPECT_EQ(mask->ScanLine(0)[0], 0x40);
  EXPECT_EQ(mask->ScanLine(1)[0], 0x20);

  // A mask used with AND keeps the destination where it is set (white) and clears it elsewhere;
  // OR then adds a source that is black where the mask is set.
  auto dest = Filled(3, 2, RGB(10, 20, 30));
  StretchBlt(*dest, Rect(0, 0, 3, 2), *mask, Rect(0, 0, 3, 2), cmSrcAnd);
  EXPECT_EQ(dest->GetPixelRGB(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dest->GetPixelRGB(0, 0), RGB(0, 0, 0));
}

TEST(Canvas, MaskedCopyKeepsTheDestinationUnderSetBits) {
  auto source = Filled(4, 4, RGB(200, 0, 0));
  TBitmap mask(4, 4, pf1bit);
  mask.SetPixelValue(1, 1, 1);
  mask.SetPixelValue(3, 0, 1);
  auto dest = Filled(5, 5, RGB(0, 0, 200));
  // Destination (x,y) reads source and mask at (x-1,y-1). Mask (1,1) maps to (2,2), and mask (3,0)
  // maps to (4,1). Set bits keep the blue destination; clear bits take the red source.
  MaskBlt(*dest, Rect(1, 1, 5, 5), *source, TPoint{0, 0}, mask, TPoint{0, 0});
  EXPECT_EQ(dest->GetPixelRGB(2, 2), RGB(0, 0, 200)) << "mask (1, 1) is set";
  EXPECT_EQ(dest->GetPixelRGB(4, 1), RGB(0, 0, 200)) << "mask (3, 0) is set";
  EXPECT_EQ(dest->GetPixelRGB(1, 1), RGB(200, 0, 0));
  EXPECT_EQ(dest->GetPixelRGB(0, 0), RGB(0, 0, 200)) << "outside the rectangle";
  // A destination rectangle reaching past the bitmap is clipped, not written out of bounds.
  MaskBlt(*dest, Rect(3, 3, 9, 9), *source, TPoint{0, 0}, mask, TPoint{0, 0});
  // Here (4,4) reads mask (1,1), which is set, so the destination is kept. It was already red from
  // the first copy at mask (3,3).
  EXPECT_EQ(dest->GetPixelRGB(4, 4), RGB(200, 0, 0));
}

TEST(Canvas, DrawAndStretchDrawAGraphic) {
  TBitmap picture(2, 2, pf24bit);
  picture.SetPixelRGB(1, 1, RGB(1, 2, 3));
  auto dest = Filled(6, 6, RGB(50, 50, 50));
  // The 2x2 picture lands on (3,3) to (4,4). The unset pixel (0,0) of the picture reads as black
  // at (3,3), and (5,5) is untouched.
  dest->Canvas().Draw(3, 3, picture);
  EXPECT_EQ(dest->GetPixelRGB(4, 4), RGB(1, 2, 3));
  EXPECT_EQ(dest->GetPixelRGB(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(dest->GetPixelRGB(5, 5), RGB(50, 50, 50));
  // Each picture pixel becomes a 2x2 block. Picture (1,1) covers (2,2) to (3,3), and picture (0,0)
  // covers (0,0) to (1,1).
  dest->Canvas().StretchDraw(Rect(0, 0, 4, 4), picture);
  EXPECT_EQ(dest->GetPixelRGB(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(dest->GetPixelRGB(2, 2), RGB(1, 2, 3));
  EXPECT_EQ(dest->GetPixelRGB(1, 1), RGB(0, 0, 0));
}
