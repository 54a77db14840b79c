/*
 * Builds the pictures that are not whole window backgrounds: button sprite sheets, track and
 * marker pieces, list arrows, the answer buttons, the program icon and the effect icons. Each
 * button sheet goes through SpriteSheet and DrawButtonCell, so it is four state cells wide.
 * AllPictures collects every picture, backgrounds included, into one named list that main writes
 * out as PNG files. The track images use the same groove offsets as the groove MainBackground
 * paints at (274, 427), so they line up over it. Effect icons are drawn both as standalone 32 × 32
 * pictures and scaled inside the 192 × 40 effect buttons.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include "drawing.h"
#include "pictures.h"
#include "theme.h"

namespace art {
namespace {

// Forwards unchanged to SpriteSheet.
QImage Sheet(int w, int h, const QColor& backdrop, ButtonKind kind, const CellContent& content) {
  return SpriteSheet(w, h, backdrop, kind, content);
}

// 219 × 15 on the panel colour. The groove is a kPanelLine outline around a five-pixel well, at
// the same offsets MainBackground adds to (274, 427).
QImage TrackBackground() {
  QImage img(219, 15, QImage::Format_RGB32);
  img.fill(theme::kPanel);
  QPainter p(&img);
  p.fillRect(QRect(5, 4, 210, 7), theme::kPanelLine);
  p.fillRect(QRect(6, 5, 208, 5), theme::kWell);
  return img;
}

// One filled column of the track; it is drawn once per reached pixel over the groove.
QImage TrackFill() {
  // Rows 4 and 10 match the groove's outline rows and rows 5 to 9 its well, so one column covers
  // the groove exactly. The rows outside keep the panel colour.
  QImage img(1, 15, QImage::Format_RGB32);
  img.fill(theme::kPanel);
  img.setPixelColor(0, 4, theme::kAccentDark);
  img.setPixelColor(0, 5, theme::kAccentLight);
  for (int y = 6; y <= 9; ++y) img.setPixelColor(0, y, theme::kAccent);
  img.setPixelColor(0, 10, theme::kAccentDark);
  return img;
}

// An opaque 11 × 18 pin on the panel colour: a rectangle that narrows to a point at (5.5, 17.5).
// It gets a darker outline (150) and two grip lines at x 4 and 7 (darker by 170).
QImage Marker(const QColor& colour) {
  QImage img(11, 18, QImage::Format_RGB32);
  img.fill(theme::kPanel);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath pin;
  pin.moveTo(1, 1.5);
  pin.lineTo(10, 1.5);
  pin.lineTo(10, 12);
  pin.lineTo(5.5, 17.5);
  pin.lineTo(1, 12);
  pin.closeSubpath();
  p.setPen(QPen(colour.darker(150), 1));
  p.setBrush(colour);
  p.drawPath(pin);
  p.setPen(QPen(colour.darker(170), 1));
  p.drawLine(QPointF(4, 5), QPointF(4, 10));
  p.drawLine(QPointF(7, 5), QPointF(7, 10));
  return img;
}

// The small arrows of the lists and spin edits.
QImage Arrow(bool up) {
  // Unlike the RGB32 pictures, this one has an alpha channel and is cleared to transparent, so the
  // 7 × 4 triangle sits on any backdrop.
  QImage img(7, 4, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath tri;
  if (up) {
    tri.moveTo(0, 4);
    tri.lineTo(3.5, 0);
    tri.lineTo(7, 4);
  } else {
    tri.moveTo(0, 0);
    tri.lineTo(3.5, 4);
    tri.lineTo(7, 0);
  }
  tri.closeSubpath();
  p.fillPath(tri, theme::kTextDim);
  return img;
}

// Every row is painted, so no fill is needed: one light row, two accent rows and one dark row.
QImage SelectionBar() {
  QImage img(195, 4, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(QRect(0, 0, 195, 1), theme::kAccentLight);
  p.fillRect(QRect(0, 1, 195, 2), theme::kAccent);
  p.fillRect(QRect(0, 3, 195, 1), theme::kAccentDark);
  return img;
}

// Four 75-wide cells make a 300-wide row, one cell per state. An empty caption passes an empty
// CellContent, which DrawButtonCell skips, leaving a blank button.
void AnswerRow(QPainter& p, int top, const QString& caption) {
  for (int i = 0; i < 4; ++i)
    DrawButtonCell(p, QRect(i * 75, top, 75, 29), theme::kStripBottom, ButtonKind::Standard, kCellOrder[i],
                   caption.isEmpty() ? CellContent() : Caption(caption, 12, true));
}

}  // namespace

// Nine rows of 29 give the 261-pixel height. Row r starts at y = r × 29; for example, Cancel is
// row 3 at y 87.
QImage AnswerButtonSheet() {
  QImage img(300, 261, QImage::Format_RGB32);
  img.fill(theme::kStripBottom);
  QPainter p(&img);
  // Nine rows of 29 pixels; the dialog uses the rows of its four answers and leaves the others
  // as blank buttons.
  const QString captions[9] = {QString(), QString(), QStringLiteral("OK"), QStringLiteral("Cancel"), QString(),
                               QString(), QStringLiteral("Yes to all"), QStringLiteral("No"), QString()};
  for (int row = 0; row < 9; ++row) AnswerRow(p, row * 29, captions[row]);
  return img;
}

// All geometry is a fraction of size; at 64 the tile is inset by 2.56 and its corner radius is
// 12.8.
QImage ProgramIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  double s = size;
  QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
  QLinearGradient g(tile.topLeft(), tile.bottomRight());
  g.setColorAt(0, theme::kAccent);
  g.setColorAt(1, theme::kAccentDark.darker(130));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(tile, s * 0.2, s * 0.2);
  // Three stacked frames: a video becoming an animation.
  for (int i = 2; i >= 0; --i) {
    QRectF f(s * (0.2 + 0.08 * i), s * (0.3 - 0.08 * i), s * 0.46, s * 0.36);
    p.setBrush(i == 0 ? QColor(0xff, 0xff, 0xff) : QColor(255, 255, 255, 110 - 35 * i));
    p.drawRoundedRect(f, s * 0.05, s * 0.05);
  }
  // This is the same rectangle as the front frame (i = 0), so the play triangle lands on it.
  QRectF front(s * 0.2, s * 0.3, s * 0.46, s * 0.36);
  QPainterPath play;
  play.moveTo(front.left() + front.width() * 0.38, front.top() + front.height() * 0.25);
  play.lineTo(front.left() + front.width() * 0.68, front.center().y());
  play.lineTo(front.left() + front.width() * 0.38, front.bottom() - front.height() * 0.25);
  play.closeSubpath();
  p.fillPath(play, theme::kAccentDark);
  return img;
}

// All tags share the tile and the 18-pixel disc. The pen is cleared before the switch, so fills
// have no outline unless a case sets one; an unknown tag leaves only the empty tile.
QImage EffectIcon(int tag) {
  QImage img(32, 32, QImage::Format_RGB32);
  img.fill(theme::kPanel);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRectF tile(1, 1, 30, 30);
  p.setPen(QPen(theme::kOutline, 1));
  p.setBrush(QColor(0x3a, 0x43, 0x52));
  p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  QRectF disc(7, 7, 18, 18);
  QPainterPath discPath;
  discPath.addEllipse(disc);
  p.setPen(Qt::NoPen);
  switch (tag) {
    case 0: {  // None: an empty ring
      p.setPen(QPen(theme::kTextDim, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(disc.adjusted(1, 1, -1, -1));
      p.drawLine(QPointF(11, 21), QPointF(21, 11));
      break;
    }
    case 1: {  // Black/White: half and half
      p.fillPath(discPath, Qt::black);
      QPainterPath half;
      half.moveTo(disc.center());
      // Qt measures angles anticlockwise from three o'clock, so starting at 90 and sweeping 180
      // fills the left half.
      half.arcTo(disc, 90, 180);
      half.closeSubpath();
      p.fillPath(half, Qt::white);
      break;
    }
    case 2: {  // GrayScale: a grey ramp
      QLinearGradient g(disc.topLeft(), disc.bottomRight());
      g.setColorAt(0, QColor(0xf0, 0xf0, 0xf0));
      g.setColorAt(1, QColor(0x30, 0x30, 0x30));
      p.fillPath(discPath, g);
      break;
    }
    case 3: {  // Emboss: a raised relief
      p.fillPath(discPath, QColor(0x80, 0x80, 0x80));
      p.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 2));
      // Arc angles are in sixteenths of a degree: the light arc covers the upper left and the dark
      // arc the lower right.
      p.drawArc(disc.adjusted(2, 2, -2, -2), 45 * 16, 180 * 16);
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
      p.drawArc(disc.adjusted(2, 2, -2, -2), 225 * 16, 180 * 16);
      break;
    }
    case 4: {  // Invert: colours swapped across the middle
      p.fillPath(discPath, theme::kAccent);
      QPainterPath half;
      half.moveTo(disc.center());
      // Starting at -90 and sweeping 180 fills the right half.
      half.arcTo(disc, -90, 180);
      half.closeSubpath();
      p.fillPath(half, QColor(0xc0, 0x47, 0x37));
      break;
    }
    case 5: {  // Blur: soft rings
      // Rings grow more opaque as they shrink. For i = 0, the disc is widened by 3 on each side to
      // 24 pixels at alpha 60. For i = 4, it is widened by 0.6 and then narrowed by 7.2, giving
      // 4.8 pixels at alpha 200.
      for (int i = 0; i < 5; ++i) {
        QColor c = theme::kAccentLight;
        c.setAlpha(60 + i * 35);
        p.setBrush(c);
        double d = 9 - i * 1.8;
        p.drawEllipse(disc.adjusted(-d / 3, -d / 3, d / 3, d / 3).adjusted(i * 1.8, i * 1.8, -i * 1.8, -i * 1.8));
      }
      break;
    }
    case 6: {  // Sharpen: a crisp diamond
      QPainterPath d;
      d.moveTo(16, 6);
      d.lineTo(26, 16);
      d.lineTo(16, 26);
      d.lineTo(6, 16);
      d.closeSubpath();
      p.fillPath(d, theme::kText);
      p.setPen(QPen(theme::kAccent, 1.5));
      p.drawPath(d);
      break;
    }
    case 7: {  // Noise: grain (a fixed seed, so the icon is the same on every build)
      QRandomGenerator rng(7);
      p.setRenderHint(QPainter::Antialiasing, false);
      for (int y = 7; y < 25; ++y)
        for (int x = 7; x < 25; ++x) {
          if (!disc.contains(QPointF(x + 0.5, y + 0.5))) continue;
          // bounded(256) gives 0 to 255, used as a grey level for each pixel.
          int v = static_cast<int>(rng.bounded(256));
          p.fillRect(QRect(x, y, 1, 1), QColor(v, v, v));
        }
      break;
    }
    case 8: {  // Brighten: a sun
      p.setBrush(QColor(0xf6, 0xd3, 0x5b));
      p.drawEllipse(QRectF(11, 11, 10, 10));
      p.setPen(QPen(QColor(0xf6, 0xd3, 0x5b), 2, Qt::SolidLine, Qt::RoundCap));
      // Eight rays at 45° steps, each running from radius 8 to 11 around (16, 16), outside the
      // 10-pixel sun disc.
      for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(16, 16);
        t.rotate(i * 45);
        p.drawLine(t.map(QPointF(0, -8)), t.map(QPointF(0, -11)));
      }
      break;
    }
    case 9: p.fillPath(discPath, QColor(0xe0, 0x3c, 0x3c)); break;  // Red
    case 10: p.fillPath(discPath, QColor(0x3c, 0xc0, 0x4a)); break;  // Green
    case 11: p.fillPath(discPath, QColor(0x3c, 0x6c, 0xe0)); break;  // Blue
    default: break;
  }
  return img;
}

// The list order is the order main writes the files. transport builds 34 × 31 Standard sheets on
// the panel backdrop, for a given glyph and glyph size.
std::vector<NamedPicture> AllPictures() {
  using namespace theme;
  const QColor strip = kStripBottom, panel = kPanel;
  auto transport = [&](auto glyph, double size) { return Sheet(34, 31, panel, ButtonKind::Standard, Glyph(glyph, size)); };
  std::vector<NamedPicture> all = {
      {"splash.png", SplashPicture()},
      {"main_background.png", MainBackground()},
      {"message_background.png", MessageBackground()},
      {"answer_buttons.png", AnswerButtonSheet()},
      {"open_button.png", Sheet(67, 31, panel, ButtonKind::Standard, GlyphAndCaption(FolderGlyph, 14, "Open", 12, true))},
      {"play_button.png", transport(PlayGlyph, 13)},
      {"pause_button.png", transport(PauseGlyph, 12)},
      {"stop_button.png", transport(StopGlyph, 12)},
      {"prev_button.png", transport(PrevGlyph, 12)},
      {"next_button.png", transport(NextGlyph, 12)},
      {"capture_button.png", transport(CameraGlyph, 15)},
      {"run_button.png", Sheet(93, 44, strip, ButtonKind::Accent, GlyphAndCaption(PlayGlyph, 14, "Run", 17, true))},
      {"help_button.png", Sheet(67, 21, strip, ButtonKind::Flat, Caption("Help", 11, true))},
      {"about_button.png", Sheet(67, 21, strip, ButtonKind::Flat, Caption("About", 11, true))},
      {"home_button.png", Sheet(67, 21, strip, ButtonKind::Flat, Caption("Home", 11, true))},
      {"email_button.png", Sheet(67, 21, strip, ButtonKind::Flat, Caption("E-mail", 11, true))},
      {"min_button.png", Sheet(27, 21, strip, ButtonKind::Standard, Glyph(MinimiseGlyph, 9))},
      {"exit_button.png", Sheet(45, 21, strip, ButtonKind::Close, Glyph(CrossGlyph, 8))},
      {"effects_button.png", Sheet(66, 25, panel, ButtonKind::Standard, GlyphAndCaption(SparkleGlyph, 11, "Effects", 11, true))},
      {"close_button.png", Sheet(45, 19, strip, ButtonKind::Close, Glyph(CrossGlyph, 7))},
      {"track.png", TrackBackground()},
      {"track_fill.png", TrackFill()},
      {"start_marker.png", Marker(kAccent)},
      {"end_marker.png", Marker(kWarm)},
      {"selection_bar.png", SelectionBar()},
      {"icon.png", ProgramIcon(64)},
      {"arrow_up.png", Arrow(true)},
      {"arrow_down.png", Arrow(false)},
      {"run_form_background.png", RunFormBackground()},
      {"convert_button.png", Sheet(84, 84, strip, ButtonKind::Accent, GlyphAndCaption(PlayGlyph, 22, "Run", 17, true))},
      {"folder_button.png", Sheet(20, 20, strip, ButtonKind::Standard, Glyph(FolderGlyph, 12))},
  };
  // The tag is padded to two digits: tag 3 becomes effect_03.png.
  for (int tag = 0; tag < 12; ++tag)
    all.push_back({QStringLiteral("effect_%1.png").arg(tag, 2, 10, QLatin1Char('0')), EffectIcon(tag)});
  all.push_back({"effect_panel.png", EffectPanelBackground()});
  all.push_back({"about_background.png", AboutBackground()});
  // Indexed by tag, matching the cases of EffectIcon.
  static const char* const kEffectNames[12] = {"None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
                                               "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};
  for (int tag = 0; tag < 12; ++tag) {
    QImage icon = EffectIcon(tag);
    QString name = QString::fromLatin1(kEffectNames[tag]);
    // The 32 × 32 icon is scaled to 26 × 26, placed 10 pixels from the left and centred
    // vertically; the name starts at 48. The icon ignores the state, while the text takes the
    // look's colour and moves with the pressed shift.
    CellContent content = [icon, name](QPainter& p, const QRectF& area, const QColor& fg, CellState) {
      p.drawImage(QRectF(area.left() + 10, area.top() + (area.height() - 26) / 2, 26, 26), icon);
      p.setFont(theme::Font(13, true));
      p.setPen(fg);
      p.drawText(QRectF(area.left() + 48, area.top(), area.width() - 52, area.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, name);
    };
    // Each effect button is a 192 × 40 Standard sheet, named like the icons with a two-digit tag.
    all.push_back({QStringLiteral("effect_button_%1.png").arg(tag, 2, 10, QLatin1Char('0')),
                   Sheet(192, 40, panel, ButtonKind::Standard, content)});
  }
  return all;
}

}  // namespace art
