/*
 * Value helpers: turns a colour into a plain RGB value, reading negative values as indices into a
 * fixed system colour table; intersects and hit-tests rectangles whose right and bottom edges are
 * exclusive; and scales integers with 64-bit intermediates and rounding.
 */
#include "gdi/types.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {
// Our light desktop theme: the system colours by index (scroll bar, background, active caption, ...).
constexpr COLORREF kSystemColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240),
};
}  // namespace

COLORREF ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) return 0;
  if (color < 0) {
    // Negative colours carry the system colour index in their low byte; an index past the table
    // gives 0.
    const unsigned index = static_cast<unsigned>(color) & 0xFF;
    if (index < std::size(kSystemColors)) return kSystemColors[index];
    return 0;
  }
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // Rectangles that only touch, such as a.Right == b.Left, count as not intersecting, and out is
  // zeroed.
  if (r.Right <= r.Left || r.Bottom <= r.Top) {
    out = TRect{};
    return false;
  }
  out = r;
  return true;
}

bool PtInRect(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // Widened first, so that the product of two ints cannot overflow.
  std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t divisor = c;
  // Moving the divisor's sign onto the product lets one rounding rule serve both signs: MulDiv(7,
  // 1, 2) gives (7 + 1) / 2 = 4, and MulDiv(-7, 1, 2) gives -4.
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;
  }
  // Rounded to the nearest, halves away from zero.
  const std::int64_t half = divisor / 2;
  const std::int64_t result = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
  // A quotient outside int returns -1, the same as a zero divisor.
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

std::int64_t RoundHalfEven(double value) {
  return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode: to nearest, ties to even
}
