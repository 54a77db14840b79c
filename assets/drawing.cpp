/*
 * Renders button cells and small vector glyphs for the picture generators. DrawButtonCell gets a
 * CellLook for the kind and state from LookOf, paints the backdrop, then an optional gradient body
 * with a top highlight, and finally hands a shifted area and the foreground colour to a
 * CellContent callback. SpriteSheet repeats this for the four states of kCellOrder side by side.
 * Caption, Glyph and GlyphAndCaption build such callbacks and capture their arguments by value, so
 * the callbacks outlive the calls that made them. Each glyph fills a given box in one colour,
 * either inside a cell or when called directly by the background code.
 */
#include "drawing.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "theme.h"

namespace art {
namespace {

// Colours of one button look: top and bottom are the ends of the body's vertical gradient, line is
// the one-pixel outline and fg is the colour handed to the content. When frame is false, no body
// is drawn, so only the backdrop and the content show.
struct CellLook {
  QColor top, bottom, line, fg;
  double shift;  // the content moves down by this when pressed
  bool frame;
};

// Each kind gives a look for each of the four states; every Pressed look has shift 1. Flat has no
// frame when Normal or Disabled, so it shows only text until hovered. Reaching the final return
// gives a value-initialised look: invalid colours, shift 0 and no frame.
CellLook LookOf(ButtonKind kind, CellState s) {
  using namespace theme;
  switch (kind) {
    case ButtonKind::Accent:
      switch (s) {
        case CellState::Normal: return {kAccent, kAccentDark, kAccentLight.darker(130), QColor(0xff, 0xff, 0xff), 0, true};
        case CellState::Hover: return {kAccentLight, kAccent, kAccentLight, QColor(0xff, 0xff, 0xff), 0, true};
        case CellState::Pressed: return {kAccentDark.darker(120), kAccentDark, kAccentDark.darker(140), QColor(0xe8, 0xf8, 0xfa), 1, true};
        case CellState::Disabled: return {QColor(0x3a, 0x42, 0x4f), QColor(0x32, 0x39, 0x45), kPanelLine, kTextDisabled, 0, true};
      }
      break;
    case ButtonKind::Flat:
      switch (s) {
        case CellState::Normal: return {Qt::transparent, Qt::transparent, Qt::transparent, kTextDim, 0, false};
        case CellState::Hover: return {QColor(0x3d, 0x47, 0x57), QColor(0x36, 0x3f, 0x4d), kAccent, kText, 0, true};
        case CellState::Pressed: return {QColor(0x24, 0x2a, 0x34), QColor(0x2a, 0x31, 0x3c), kAccentDark, kAccentLight, 1, true};
        case CellState::Disabled: return {Qt::transparent, Qt::transparent, Qt::transparent, kTextDisabled, 0, false};
      }
      break;
    case ButtonKind::Close:
      switch (s) {
        case CellState::Normal: return {QColor(0x44, 0x4d, 0x5c), QColor(0x39, 0x41, 0x4e), kOutline, kText, 0, true};
        case CellState::Hover: return {kDanger.lighter(120), kDanger, kDanger.lighter(140), QColor(0xff, 0xff, 0xff), 0, true};
        case CellState::Pressed: return {kDanger.darker(140), kDanger.darker(115), kDanger.darker(150), QColor(0xf5, 0xdd, 0xdd), 1, true};
        case CellState::Disabled: return {QColor(0x33, 0x3a, 0x46), QColor(0x2e, 0x34, 0x3f), kPanelLine, kTextDisabled, 0, true};
      }
      break;
    case ButtonKind::Standard:
      switch (s) {
        case CellState::Normal: return {QColor(0x47, 0x51, 0x62), QColor(0x38, 0x40, 0x4e), kOutline, kText, 0, true};
        case CellState::Hover: return {QColor(0x4f, 0xc4, 0xd3), kAccentDark, kAccentLight, QColor(0xff, 0xff, 0xff), 0, true};
        case CellState::Pressed: return {kAccentDark.darker(135), kAccentDark.darker(105), kAccentDark.darker(150), kAccentLight, 1, true};
        case CellState::Disabled: return {QColor(0x33, 0x3a, 0x46), QColor(0x2e, 0x34, 0x3f), kPanelLine, kTextDisabled, 0, true};
      }
      break;
  }
  return {};
}

}  // namespace

// The backdrop is filled first, so antialiased corners and the frameless Flat looks blend into the
// backdrop colour rather than into whatever the cell covered.
void DrawButtonCell(QPainter& p, const QRect& rect, const QColor& backdrop, ButtonKind kind, CellState state,
                    const CellContent& content) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(rect, backdrop);
  CellLook look = LookOf(kind, state);
  // Insetting by half a pixel puts the one-pixel pen on pixel centres, which keeps the outline
  // sharp.
  QRectF body = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  // The radius is capped at 4 but shrinks for short cells: a height of 12 gives min(4, 3) = 3.
  double radius = std::min(4.0, rect.height() / 4.0);
  if (look.frame) {
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.bottom);
    p.setPen(QPen(look.line, 1));
    p.setBrush(g);
    p.drawRoundedRect(body, radius, radius);
    // Pressed and Disabled cells lose the highlight, so they read as flat. The line runs one pixel
    // below the top, between the corner arcs.
    if (state != CellState::Pressed && state != CellState::Disabled) {
      // A faint highlight along the top edge gives the raised look.
      QColor shine(255, 255, 255, 38);
      p.setPen(QPen(shine, 1));
      p.drawLine(QPointF(body.left() + radius, body.top() + 1), QPointF(body.right() - radius, body.top() + 1));
    }
  }
  if (content) {
    // The shift is applied to both x and y, so a pressed cell's content moves one pixel right and
    // one pixel down.
    QRectF area = QRectF(rect).translated(look.shift, look.shift);
    content(p, area, look.fg, state);
  }
  p.restore();
}

// The sheet is 4 × cellWidth wide, and cell i starts at x = i × cellWidth in the order Normal,
// Hover, Pressed, Disabled. For example, 34-wide cells give a 136-pixel sheet with the Pressed
// cell at x 68.
QImage SpriteSheet(int cellWidth, int cellHeight, const QColor& backdrop, ButtonKind kind, const CellContent& content) {
  QImage sheet(cellWidth * 4, cellHeight, QImage::Format_RGB32);
  sheet.fill(backdrop);
  QPainter p(&sheet);
  for (int i = 0; i < 4; ++i)
    DrawButtonCell(p, QRect(i * cellWidth, 0, cellWidth, cellHeight), backdrop, kind, kCellOrder[i], content);
  return sheet;
}

// The state is ignored, so only the colour from the look changes between cells; the text is
// centred in the (possibly shifted) area.
CellContent Caption(const QString& text, int pixels, bool bold) {
  return [=](QPainter& p, const QRectF& area, const QColor& fg, CellState) {
    p.setFont(theme::Font(pixels, bold));
    p.setPen(fg);
    p.drawText(area, Qt::AlignCenter, text);
  };
}

// The glyph keeps its fixed size whatever the cell size, with its square box centred on the area.
CellContent Glyph(std::function<void(QPainter&, const QRectF&, const QColor&)> fn, double size) {
  return [=](QPainter& p, const QRectF& area, const QColor& fg, CellState) {
    QRectF box(0, 0, size, size);
    box.moveCenter(area.center());
    fn(p, box, fg);
  };
}

// The glyph, a 5-pixel gap and the measured text are centred as one group. For example, with size
// 14 and text 30 wide, the total is 49, so in a 67-wide cell centred at 33.5 the glyph starts at 9
// and the text at 28. The text box gets two pixels of slack beyond the measured width.
CellContent GlyphAndCaption(std::function<void(QPainter&, const QRectF&, const QColor&)> fn, double size,
                            const QString& text, int pixels, bool bold) {
  return [=](QPainter& p, const QRectF& area, const QColor& fg, CellState) {
    QFont font = theme::Font(pixels, bold);
    p.setFont(font);
    double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    double gap = 5;
    double total = size + gap + textWidth;
    double left = area.center().x() - total / 2;
    QRectF box(left, area.center().y() - size / 2, size, size);
    fn(p, box, fg);
    p.setPen(fg);
    p.drawText(QRectF(left + size + gap, area.top(), textWidth + 2, area.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  };
}

// The half-pixel inset keeps the line inside rect and sharp; the header gives radius a default of
// 5.
void Panel(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& line, double radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(line, 1));
  p.setBrush(fill);
  p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.restore();
}

// The triangle starts 20% in from the left and its tip sits at 95% of the width, level with the
// centre.
void PlayGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  QPainterPath path;
  path.moveTo(b.left() + b.width() * 0.2, b.top());
  path.lineTo(b.right() - b.width() * 0.05, b.center().y());
  path.lineTo(b.left() + b.width() * 0.2, b.bottom());
  path.closeSubpath();
  p.fillPath(path, fg);
}

// Each bar is 30% of the width, set 12% in from its side. A 12-wide box gives 3.6-wide bars at x
// 1.44 and 6.96.
void PauseGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  double w = b.width() * 0.3;
  p.fillRect(QRectF(b.left() + b.width() * 0.12, b.top(), w, b.height()), fg);
  p.fillRect(QRectF(b.right() - b.width() * 0.12 - w, b.top(), w, b.height()), fg);
}

// The box is inset 8% on each side. This sets the pen and brush directly, without save and
// restore.
void StopGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  QRectF r = b.adjusted(b.width() * 0.08, b.height() * 0.08, -b.width() * 0.08, -b.height() * 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(fg);
  p.drawRoundedRect(r, 1.5, 1.5);
}

// A bar 16% wide stands 8% in from the left; the triangle points left from the right edge to 30%
// of the width.
void PrevGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.fillRect(QRectF(b.left() + b.width() * 0.08, b.top(), b.width() * 0.16, b.height()), fg);
  QPainterPath path;
  path.moveTo(b.right() - b.width() * 0.05, b.top());
  path.lineTo(b.left() + b.width() * 0.3, b.center().y());
  path.lineTo(b.right() - b.width() * 0.05, b.bottom());
  path.closeSubpath();
  p.fillPath(path, fg);
}

// Mirror of PrevGlyph: the bar starts at 24% from the right and the triangle points right.
void NextGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.fillRect(QRectF(b.right() - b.width() * 0.24, b.top(), b.width() * 0.16, b.height()), fg);
  QPainterPath path;
  path.moveTo(b.left() + b.width() * 0.05, b.top());
  path.lineTo(b.right() - b.width() * 0.3, b.center().y());
  path.lineTo(b.left() + b.width() * 0.05, b.bottom());
  path.closeSubpath();
  p.fillPath(path, fg);
}

// The body covers the lower 70% of the box and a hump sits on its top. Their union is simplified,
// then the lens circle, sized from the width, is cut out. A dot 44% of the lens diameter (an inset
// of 28% on each side) is drawn back into the hole.
void CameraGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.save();
  QRectF body(b.left(), b.top() + b.height() * 0.25, b.width(), b.height() * 0.7);
  QPainterPath path;
  path.addRoundedRect(body, 2, 2);
  QRectF hump(b.left() + b.width() * 0.3, b.top() + b.height() * 0.08, b.width() * 0.4, b.height() * 0.25);
  path.addRect(hump);
  QRectF lens(0, 0, b.width() * 0.46, b.width() * 0.46);
  lens.moveCenter(body.center());
  QPainterPath hole;
  hole.addEllipse(lens);
  p.fillPath(path.simplified().subtracted(hole), fg);
  QRectF inner = lens.adjusted(lens.width() * 0.28, lens.height() * 0.28, -lens.width() * 0.28, -lens.height() * 0.28);
  p.setPen(Qt::NoPen);
  p.setBrush(fg);
  p.drawEllipse(inner);
  p.restore();
}

// The top edge starts 12% down. The tab runs across 40% of the width, then steps down 14% of the
// height at the 50% mark; the bottom is 8% up from the box's foot.
void FolderGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  QPainterPath path;
  double t = b.top() + b.height() * 0.12;
  path.moveTo(b.left(), t);
  path.lineTo(b.left() + b.width() * 0.4, t);
  path.lineTo(b.left() + b.width() * 0.5, t + b.height() * 0.14);
  path.lineTo(b.right(), t + b.height() * 0.14);
  path.lineTo(b.right(), b.bottom() - b.height() * 0.08);
  path.lineTo(b.left(), b.bottom() - b.height() * 0.08);
  path.closeSubpath();
  p.fillPath(path, fg);
  QPainterPath flap;
  // A thin darker line across the folder reads as the front flap.
  flap.addRect(QRectF(b.left() + 1.5, t + b.height() * 0.3, b.width() - 3, 1.2));
  p.fillPath(flap, fg.darker(160));
}

// The holes, four per side, and the central window are subtracted from the rounded strip, so
// whatever lies beneath shows through them.
void FilmGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath strip;
  strip.addRoundedRect(b, 2, 2);
  QPainterPath holes;
  int n = 4;
  // Each hole is a sixteenth of... each hole is height/8 tall with an equal gap between holes. For
  // a 14-high box, hh is 1.75 and the holes start at y 0.875, 4.375, 7.875 and 11.375 from the
  // top.
  double hw = b.width() * 0.12, hh = b.height() / (n * 2.0);
  for (int i = 0; i < n; ++i) {
    double y = b.top() + hh * 0.5 + i * 2 * hh;
    holes.addRect(QRectF(b.left() + b.width() * 0.06, y, hw, hh));
    holes.addRect(QRectF(b.right() - b.width() * 0.06 - hw, y, hw, hh));
  }
  QRectF frame = b.adjusted(b.width() * 0.26, b.height() * 0.1, -b.width() * 0.26, -b.height() * 0.1);
  holes.addRect(frame);
  p.fillPath(strip.subtracted(holes), fg);
  p.restore();
}

// The strokes run corner to corner with round caps, so the 1.8-pixel pen reaches slightly past the
// box.
void CrossGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(fg, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(b.topLeft(), b.bottomRight());
  p.drawLine(b.topRight(), b.bottomLeft());
  p.restore();
}

// A two-pixel bar along the bottom of the box.
void MinimiseGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  p.fillRect(QRectF(b.left(), b.bottom() - 2, b.width(), 2), fg);
}

// A four-pointed star: each quadratic curve joins two neighbouring tips. Its control point lies
// 0.112 r from the centre, since q × 0.4 = 0.28 × 0.4 × r, which pinches the sides inward. Only
// the width sets r, so a non-square box still gives a round star.
void SparkleGlyph(QPainter& p, const QRectF& b, const QColor& fg) {
  QPainterPath path;
  QPointF c = b.center();
  double r = b.width() / 2, q = r * 0.28;
  path.moveTo(c.x(), c.y() - r);
  path.quadTo(c.x() + q * 0.4, c.y() - q * 0.4, c.x() + r, c.y());
  path.quadTo(c.x() + q * 0.4, c.y() + q * 0.4, c.x(), c.y() + r);
  path.quadTo(c.x() - q * 0.4, c.y() + q * 0.4, c.x() - r, c.y());
  path.quadTo(c.x() - q * 0.4, c.y() - q * 0.4, c.x(), c.y() - r);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillPath(path, fg);
  p.restore();
}

}  // namespace art
