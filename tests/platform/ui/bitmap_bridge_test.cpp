/*
 * Checks the conversion between TBitmap and QImage in both directions. A 24-bit bitmap's colours
 * survive a round trip, an 8-bit bitmap's values come out as its table's colours, and an empty
 * side gives an empty other side.
 */
#include "ui/bitmap_bridge.h"

#include <gtest/gtest.h>

#include "gdi/bitmap.h"

TEST(BitmapBridge, TrueColourRowsCrossUnchangedBothWays) {
  TBitmap bitmap(5, 3, pf24bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) bitmap.SetPixelRGB(x, y, RGB(x * 50, y * 80, 7));
  QImage image = BitmapToImage(bitmap);
  ASSERT_EQ(image.size(), QSize(5, 3));
  // Pixel (4, 2) was set to RGB(4 * 50, 2 * 80, 7), which is red 200 and green 160.
  EXPECT_EQ(image.pixelColor(4, 2), QColor(200, 160, 7));
  EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 80, 7));

  TBitmap back;
  ImageToBitmap(image, back);
  EXPECT_EQ(back.PixelFormat(), pf24bit);
  ASSERT_EQ(back.Width(), 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixelRGB(x, y), bitmap.GetPixelRGB(x, y)) << x << "," << y;
}

TEST(BitmapBridge, PaletteBitmapsAreResolvedThroughTheirColourTable) {
  TBitmap bitmap(2, 1, pf8bit);
  std::vector<RGBQUAD> table(256);
  table[3] = RGBQUAD{10, 20, 30, 0};
  table[9] = RGBQUAD{200, 100, 50, 0};
  bitmap.SetColorTable(table);
  bitmap.SetPixelValue(0, 0, 3);
  bitmap.SetPixelValue(1, 0, 9);
  QImage image = BitmapToImage(bitmap);
  // RGBQUAD holds blue, green and red in that order, so entry 3's {10, 20, 30} reads as red 30,
  // green 20, blue 10.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(30, 20, 10));
  EXPECT_EQ(image.pixelColor(1, 0), QColor(50, 100, 200));
}

TEST(BitmapBridge, EmptyOnEitherSideStaysEmpty) {
  EXPECT_TRUE(BitmapToImage(TBitmap()).isNull());
  TBitmap bitmap(4, 4, pf24bit);
  ImageToBitmap(QImage(), bitmap);
  EXPECT_TRUE(bitmap.Empty());
}
