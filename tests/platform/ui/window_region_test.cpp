#include "ui/window_region.h"

#include <gtest/gtest.h>

TEST(WindowRegion, LeavesTheFirstRowAndColumnAndTheCornersOutside) {
  const int W = 790, H = 530;
  QRegion r = ui::StandardWindowRegion(W, H);
  for (int x = 0; x < W; ++x) EXPECT_FALSE(r.contains(QPoint(x, 0))) << x;
  for (int y = 0; y < H; ++y) EXPECT_FALSE(r.contains(QPoint(0, y))) << y;
  // The right and bottom edges are outside, as a rectangle's are.
  EXPECT_FALSE(r.contains(QPoint(W, H / 2)));
  EXPECT_FALSE(r.contains(QPoint(W / 2, H)));
  // The four corner pixels are cut, their edges' middles kept.
  for (QPoint p : {QPoint(1, 1), QPoint(W - 1, 1), QPoint(1, H - 1), QPoint(W - 1, H - 1)})
    EXPECT_FALSE(r.contains(p)) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(W / 2, 1), QPoint(1, H / 2), QPoint(W - 1, H / 2), QPoint(W / 2, H - 1)})
    EXPECT_TRUE(r.contains(p)) << p.x() << "," << p.y();
  // The cut stays within the 9 × 9 corner.
  EXPECT_TRUE(r.contains(QPoint(1 + 9, 1)));
  EXPECT_TRUE(r.contains(QPoint(1, 1 + 9)));
  EXPECT_TRUE(r.contains(QPoint(6, 6)));
  EXPECT_EQ(r.boundingRect(), QRect(1, 1, W - 1, H - 1));
}

TEST(WindowRegion, CornersAreMirrorImagesOfEachOther) {
  QRegion r = ui::RoundRectRegion(0, 0, 40, 30, 9, 9);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      bool in = r.contains(QPoint(x, y));
      EXPECT_EQ(in, r.contains(QPoint(39 - x, y))) << x << "," << y;
      EXPECT_EQ(in, r.contains(QPoint(x, 29 - y))) << x << "," << y;
    }
}

TEST(WindowRegion, DegenerateShapes) {
  EXPECT_TRUE(ui::RoundRectRegion(5, 5, 5, 20, 9, 9).isEmpty());
  // No ellipse to speak of: the plain rectangle.
  EXPECT_EQ(ui::RoundRectRegion(0, 0, 10, 10, 0, 0), QRegion(0, 0, 10, 10));
  // Swapped corners describe the same rectangle.
  EXPECT_EQ(ui::RoundRectRegion(10, 10, 0, 0, 4, 4), ui::RoundRectRegion(0, 0, 10, 10, 4, 4));
}
