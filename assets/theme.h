#pragma once
// The one look of every picture the windows show: a dark slate ground, flat panels, a teal accent
// and light text. The forms' own controls take the same colours (converter/form_style.h).
#include <QColor>
#include <QFont>
#include <QString>

namespace theme {

inline const QColor kGroundTop{0x2a, 0x30, 0x3c};
inline const QColor kGroundBottom{0x1c, 0x21, 0x2a};
inline const QColor kOutline{0x55, 0x61, 0x74};
inline const QColor kStripTop{0x39, 0x42, 0x51};
inline const QColor kStripBottom{0x2b, 0x32, 0x3e};
inline const QColor kPanel{0x2b, 0x32, 0x3d};
inline const QColor kPanelLine{0x3d, 0x47, 0x56};
inline const QColor kWell{0x15, 0x19, 0x20};
inline const QColor kAccent{0x3f, 0xb8, 0xc8};
inline const QColor kAccentDark{0x24, 0x7f, 0x8c};
inline const QColor kAccentLight{0x8e, 0xe3, 0xee};
inline const QColor kWarm{0xe8, 0x9a, 0x3c};
inline const QColor kDanger{0xc8, 0x4b, 0x4b};
inline const QColor kText{0xe3, 0xe8, 0xef};
inline const QColor kTextDim{0x9a, 0xa6, 0xb6};
inline const QColor kTextDisabled{0x66, 0x70, 0x80};

inline QFont Font(int pixels, bool bold = false) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStyleHint(QFont::SansSerif);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

}  // namespace theme
