#pragma once
// The fonts of the forms. The windows were drawn for MS Sans Serif and Arial; Liberation Sans has
// Arial's metrics and stands in for both, at the same pixel heights.
#include <QFont>

namespace ui {

inline constexpr const char* kSansFamily = "Liberation Sans";
// An 8-point font on a 96-dpi screen is 11 pixels high.
inline constexpr int kEightPointPixels = 11;

QFont SansFont(int pixelHeight, bool bold = false);
// The forms' default font: MS Sans Serif at 8 points.
QFont DefaultFormFont();

}  // namespace ui
