/*
 * Builds fonts of kSansFamily sized in pixels, with a sans-serif hint for when that family is
 * missing; the default form font uses kEightPointPixels.
 */
#include "ui/fonts.h"

namespace ui {

QFont SansFont(int pixelHeight, bool bold) {
  QFont font(QString::fromLatin1(kSansFamily));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont DefaultFormFont() { return SansFont(kEightPointPixels); }

}  // namespace ui
