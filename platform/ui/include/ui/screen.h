#pragma once
// The size of the screen the forms centre themselves on, behind a seam that tests set.
#include <QSize>

#include <optional>

namespace ui {

int ScreenWidth();
int ScreenHeight();
// A fixed screen size for tests; std::nullopt goes back to the primary screen.
void SetScreenSize(std::optional<QSize> size);

// The integer centring every form uses: half the outer size minus half the inner size, each half
// taken separately with truncating division.
constexpr int CentredOrigin(int outerOrigin, int outerSize, int innerSize) {
  return outerOrigin + outerSize / 2 - innerSize / 2;
}

}  // namespace ui
