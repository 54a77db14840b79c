#pragma once
// Window regions in the drawing interface's terms: rectangles whose right and bottom edges are
// outside, and rounded rectangles whose corners follow an ellipse of the given size.
#include <QRegion>

namespace ui {

// The rounded rectangle from (left, top) to (right, bottom), right and bottom excluded, with
// corners cut along an ellipse of ellipseWidth × ellipseHeight, built row by row.
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

// The region every borderless window of the converter carries: (1, 1) to (width, height) with
// 9 × 9 corners, which leaves the top row, the left column and the corners outside.
QRegion StandardWindowRegion(int width, int height);

}  // namespace ui
