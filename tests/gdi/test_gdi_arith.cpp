/*
 * Checks the integer and rectangle helpers of gdi/types.h against fixed cases with their expected
 * results.
 */
#include <gtest/gtest.h>

#include "gdi/types.h"

TEST(Arithmetic, MulDiv) {
  // MulDiv rounds a*b/c to the nearest, halves away from zero (3*1/2 gives 2, -1*1/2 gives -1),
  // and yields -1 for a zero divisor or a quotient beyond int: 0x40000000*4/2 is 2^31.
  struct Case {
    int a, b, c, result;
  } cases[] = {
      {10, 200, 100, 20},  {1, 1, 2, 1},       {-1, 1, 2, -1},   {3, 1, 2, 2},     {5, 3, 4, 4},
      {7, 1, 0, -1},       {0, 0, 0, -1},      {100, 50, 100, 50}, {32, 100, 50, 64}, {1, 100, 3, 33},
      {2, 100, 3, 67},     {-2, 100, 3, -67},  {2, -100, -3, 67}, {0x40000000, 4, 2, -1},  // beyond 32 bits
      {0x40000000, 4, 4, 0x40000000},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Arithmetic, RoundHalfEven) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 1e12 + 0.5 gives 1e12.
  const std::pair<double, std::int64_t> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {-0.5, 0}, {-1.5, -2},
                                                   {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7.0, 7},  {1e12 + 0.5, 1000000000000}};
  for (auto [v, r] : cases) EXPECT_EQ(RoundHalfEven(v), r) << v;
}

TEST(Arithmetic, Rectangles) {
  TRect r;
  EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(r, Rect(5, 5, 10, 10));
  // Rectangles that only touch do not intersect, and the output is zeroed; right and bottom edges
  // lie outside.
  EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(r, TRect{});
  EXPECT_TRUE(PtInRect(Rect(0, 0, 2, 2), TPoint{1, 1}));
  EXPECT_FALSE(PtInRect(Rect(0, 0, 2, 2), TPoint{2, 1}));
}
