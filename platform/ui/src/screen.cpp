/*
 * Reports the primary screen's size, or a size fixed through SetScreenSize in its place; passing
 * an empty optional returns to the real screen.
 */
#include "ui/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui {
namespace {
std::optional<QSize>& FixedSize() {
  static std::optional<QSize> size;
  return size;
}
QSize PrimarySize() {
  if (FixedSize()) return *FixedSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  // Without a primary screen, both width and height read as zero.
  return QSize(0, 0);
}
}  // namespace

int ScreenWidth() { return PrimarySize().width(); }
int ScreenHeight() { return PrimarySize().height(); }
void SetScreenSize(std::optional<QSize> size) { FixedSize() = size; }

}  // namespace ui
