#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "drawing.h"
#include "pictures.h"
#include "theme.h"

namespace art {
namespace {

// The window region starts at (1, 1): the outline runs along it.
void WindowFrame(QPainter& p, int width, int height) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(theme::kOutline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1.5, 1.5, width - 2.0, height - 2.0), 4.5, 4.5);
  p.restore();
}

void Ground(QPainter& p, const QRect& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, theme::kGroundTop);
  g.setColorAt(1, theme::kGroundBottom);
  p.fillRect(r, g);
}

void TitleStrip(QPainter& p, int width, int height, int titlePixels) {
  p.fillRect(QRect(0, 0, width, height), theme::kStripBottom);
  p.fillRect(QRect(0, height, width, 1), theme::kAccentDark);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  FilmGlyph(p, QRectF(10, (height - 14) / 2.0 + 1, 12, 14), theme::kAccent);
  p.setFont(theme::Font(titlePixels, true));
  p.setPen(theme::kText);
  p.drawText(QRectF(28, 0, 200, height + 1), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnivo"));
  p.restore();
}

void Separator(QPainter& p, int x1, int x2, int y) { p.fillRect(QRect(x1, y, x2 - x1, 1), theme::kPanelLine); }

// A sunken field into which a flat control is set.
void Well(QPainter& p, const QRect& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(theme::kPanelLine, 1));
  p.setBrush(theme::kWell);
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.restore();
}

}  // namespace

QImage MainBackground() {
  const int W = 790, H = 530;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  Ground(p, img.rect());
  TitleStrip(p, W, 26, 14);

  // Left column: the file row, the preview on black, the transport and the timeline.
  Panel(p, QRectF(14, 40, 490, 427), theme::kPanel, theme::kPanelLine);
  FilmGlyph(p, QRectF(30, 53, 16, 22), theme::kTextDim);
  Well(p, QRect(95, 51, 274, 27));
  p.fillRect(QRect(20, 86, 480, 320), theme::kPanelLine);
  p.fillRect(QRect(21, 87, 478, 318), theme::kWell);
  p.fillRect(QRect(269, 414, 1, 46), theme::kPanelLine);
  // The timeline's groove, so that the track reads as one before a video paints it.
  p.fillRect(QRect(274 + 5, 427 + 4, 210, 7), theme::kPanelLine);
  p.fillRect(QRect(274 + 6, 427 + 5, 208, 5), theme::kWell);

  // Right column: what the video is, then the output options.
  Panel(p, QRectF(508, 40, 270, 427), theme::kPanel, theme::kPanelLine);
  // A strip of small frames running from grey into the accent, as on the splash.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 9; ++i) {
    double t = i / 8.0;
    QColor c = QColor::fromRgbF(0.30 + (0.25 - 0.30) * t, 0.35 + (0.72 - 0.35) * t, 0.42 + (0.78 - 0.42) * t);
    QRectF f(518.5 + i * 28.5, 50.5, 22, 15);
    p.setPen(QPen(c, 1));
    p.setBrush(c.darker(230));
    p.drawRoundedRect(f, 2, 2);
    QRectF in = f.adjusted(3, 3, -3, -3);
    QPainterPath hill;
    hill.moveTo(in.bottomLeft());
    hill.lineTo(in.left() + in.width() * 0.3, in.top() + in.height() * 0.35);
    hill.lineTo(in.center().x() + 1, in.bottom() - in.height() * 0.3);
    hill.lineTo(in.right() - in.width() * 0.2, in.top());
    hill.lineTo(in.bottomRight());
    hill.closeSubpath();
    p.fillPath(hill, c);
  }
  p.restore();
  Separator(p, 514, 772, 138);
  Separator(p, 514, 772, 285);
  Separator(p, 514, 772, 342);
  Separator(p, 514, 772, 411);
  // The frame of the chosen effect.
  Well(p, QRect(511, 422, 146, 26));

  // The bottom band: help and links on the left, Run on the right.
  p.fillRect(QRect(0, 472, W, H - 472), theme::kStripBottom);
  p.fillRect(QRect(0, 472, W, 1), theme::kPanelLine);

  WindowFrame(p, W, H);
  return img;
}

QImage MessageBackground() {
  const int W = 363, H = 197;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  img.fill(theme::kPanel);
  TitleStrip(p, W, 21, 12);
  // A notice sign beside the text.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QRectF sign(16, 64, 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::kAccent);
  p.drawEllipse(sign);
  p.setBrush(theme::kPanel);
  p.drawRoundedRect(QRectF(28, 75, 4, 12), 1.5, 1.5);
  p.drawEllipse(QRectF(27.5, 68, 5, 5));
  p.restore();
  // The answer band.
  p.fillRect(QRect(0, 138, W, H - 138), theme::kStripBottom);
  p.fillRect(QRect(0, 138, W, 1), theme::kPanelLine);
  WindowFrame(p, W, H);
  return img;
}

QImage RunFormBackground() {
  const int W = 459, H = 326;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  img.fill(theme::kPanel);
  TitleStrip(p, W, 21, 12);
  Ground(p, QRect(0, 22, W, H - 22));
  // The destination and format area, and the progress band at the foot.
  Separator(p, 16, W - 16, 112);
  p.fillRect(QRect(0, 222, W, H - 222), theme::kStripBottom);
  p.fillRect(QRect(0, 222, W, 1), theme::kPanelLine);
  Well(p, QRect(109, 86, 286, 23));
  WindowFrame(p, W, H);
  return img;
}

QImage SplashPicture() {
  const int W = 390, H = 217;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient g(0, 0, W, H);
  g.setColorAt(0, QColor(0x1f, 0x26, 0x31));
  g.setColorAt(1, QColor(0x11, 0x15, 0x1b));
  p.fillRect(img.rect(), g);
  QRadialGradient glow(QPointF(300, 70), 220);
  glow.setColorAt(0, QColor(0x3f, 0xb8, 0xc8, 90));
  glow.setColorAt(1, QColor(0x3f, 0xb8, 0xc8, 0));
  p.fillRect(img.rect(), glow);

  // A strip of film frames that turn from the video's grey into the accent, one after another:
  // frames becoming a looping picture.
  const int frames = 6;
  for (int i = 0; i < frames; ++i) {
    QRectF f(34 + i * 56, 128, 46, 34);
    double t = i / double(frames - 1);
    QColor c = QColor::fromRgbF(0.35 + (0.25 - 0.35) * t, 0.40 + (0.72 - 0.40) * t, 0.47 + (0.78 - 0.47) * t);
    p.setPen(QPen(c.lighter(130), 1));
    p.setBrush(c.darker(200));
    p.drawRoundedRect(f, 3, 3);
    QRectF inner = f.adjusted(6, 6, -6, -6);
    QPainterPath hill;
    hill.moveTo(inner.bottomLeft());
    hill.lineTo(inner.left() + inner.width() * (0.25 + 0.1 * i / frames), inner.top() + inner.height() * 0.45);
    hill.lineTo(inner.center().x(), inner.bottom() - inner.height() * 0.25);
    hill.lineTo(inner.right() - inner.width() * 0.2, inner.top() + inner.height() * 0.2);
    hill.lineTo(inner.bottomRight());
    hill.closeSubpath();
    p.fillPath(hill, c);
  }
  p.setPen(QPen(QColor(0x55, 0x61, 0x74), 1));
  for (int x = 34; x < 34 + frames * 56 - 10; x += 8) {
    p.drawLine(QPointF(x, 121.5), QPointF(x + 4, 121.5));
    p.drawLine(QPointF(x, 168.5), QPointF(x + 4, 168.5));
  }

  p.setFont(theme::Font(46, true));
  p.setPen(theme::kText);
  p.drawText(QRectF(32, 30, 330, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnivo"));
  p.fillRect(QRectF(36, 98, 64, 3), theme::kAccent);
  p.fillRect(QRectF(104, 98, 18, 3), theme::kWarm);

  p.setPen(QPen(theme::kOutline, 1));
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawRect(0, 0, W - 1, H - 1);
  return img;
}


QImage EffectPanelBackground() {
  const int W = 202, H = 529;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  Ground(p, img.rect());
  // A narrow title strip: the close button sits at its right end.
  p.fillRect(QRect(0, 0, W, 21), theme::kStripBottom);
  p.fillRect(QRect(0, 21, W, 1), theme::kAccentDark);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  SparkleGlyph(p, QRectF(10, 4, 13, 13), theme::kAccent);
  p.setFont(theme::Font(12, true));
  p.setPen(theme::kText);
  p.drawText(QRectF(28, 0, 110, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Effects"));
  p.restore();
  // The buttons stand in one column from y 28 to 508.
  Panel(p, QRectF(2.5, 25.5, W - 5.0, 486), theme::kPanel, theme::kPanelLine);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(theme::kOutline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, W - 1.0, H - 1.0), 4.5, 4.5);
  p.restore();
  return img;
}

QImage AboutBackground() {
  const int W = 400, H = 234;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  Ground(p, img.rect());
  TitleStrip(p, W, 21, 12);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient glow(QPointF(90, 92), 120);
  glow.setColorAt(0, QColor(0x3f, 0xb8, 0xc8, 70));
  glow.setColorAt(1, QColor(0x3f, 0xb8, 0xc8, 0));
  p.fillRect(QRect(0, 22, W, H - 22), glow);
  // The logo: a film frame turning into the accent, then the product's name, which the version
  // label follows at (345, 81).
  FilmGlyph(p, QRectF(40, 56, 44, 56), theme::kAccent);
  p.setFont(theme::Font(44, true));
  p.setPen(theme::kText);
  p.drawText(QRectF(100, 50, 240, 60), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Tarnivo"));
  p.setFont(theme::Font(12));
  p.setPen(theme::kTextDim);
  p.drawText(QRectF(100, 112, 240, 18), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Video to animated GIF"));
  p.restore();
  Separator(p, 20, W - 20, 150);
  p.setFont(theme::Font(11));
  p.setPen(theme::kTextDim);
  p.drawText(QRectF(24, 158, 300, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("On the web:"));
  WindowFrame(p, W, H);
  return img;
}

}  // namespace art
