#include "ui/window_region.h"

#include <algorithm>
#include <cmath>

namespace ui {

QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return QRegion();
  int ew = std::clamp(ellipseWidth, 0, w), eh = std::clamp(ellipseHeight, 0, h);
  if (ew < 2 || eh < 2) return QRegion(left, top, w, h);

  // Each row keeps the pixels whose centres lie inside the corner ellipse; rows between the two
  // corner bands are full width.
  const double a = ew / 2.0, b = eh / 2.0;
  QRegion region;
  for (int row = 0; row < h; ++row) {
    int fromEdge = std::min(row, h - 1 - row);
    int inset = 0;
    if (fromEdge < b) {
      double dy = b - (fromEdge + 0.5);
      double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
      inset = static_cast<int>(std::ceil(a - dx - 0.5));
      inset = std::clamp(inset, 0, w / 2);
    }
    region += QRect(left + inset, top + row, w - 2 * inset, 1);
  }
  return region;
}

QRegion StandardWindowRegion(int width, int height) { return RoundRectRegion(1, 1, width, height, 9, 9); }

}  // namespace ui
