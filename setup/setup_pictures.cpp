/*
 * Draws the wizard's three pictures in code with QPainter rather than loading image files. The
 * welcome and finish pages get a tilted film strip on a dark blue gradient; the inner pages' heads
 * get a smaller tilted strip on white; and a folder icon sits on light grey. Both film pictures
 * use DrawFilmStrip, which paints the strip, its sprocket holes and frames in shifting hues. Each
 * call returns a new image whose background matches the page colour it sits on.
 */
#include "setup_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace setup {
namespace {

// A strip of film: the product turns a stretch of video into pictures.
void DrawFilmStrip(QPainter& p, const QRectF& strip, int frames) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(32, 36, 48));
  p.drawRoundedRect(strip, 3, 3);
  const qreal hole = strip.width() * 0.1;
  p.setBrush(QColor(235, 235, 240));
  for (qreal y = strip.top() + hole; y + hole < strip.bottom(); y += hole * 2.2) {
    p.drawRect(QRectF(strip.left() + hole * 0.5, y, hole, hole));
    p.drawRect(QRectF(strip.right() - hole * 1.5, y, hole, hole));
  }
  // For the side picture's 68 × 240 strip, hole is 6.8 and each of the 4 frames gets (240 − 6.8) /
  // 4 ≈ 58.3. Each frame is drawn 4 shorter than that, leaving gaps between frames.
  const qreal frameHeight = (strip.height() - hole) / frames;
  for (int i = 0; i < frames; ++i) {
    QRectF frame(strip.left() + hole * 2.2, strip.top() + hole * 0.5 + i * frameHeight + 2, strip.width() - hole * 4.4,
                 frameHeight - 4);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    // Hue steps 25 per frame, so frame 3 starts at 275; the % 360 keeps the hue within QColor's
    // range.
    sky.setColorAt(0, QColor::fromHsv((200 + i * 25) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((160 + i * 25) % 360, 160, 150));
    p.setBrush(sky);
    p.drawRect(frame);
  }
}

}  // namespace

QImage SidePicture() {
  QImage image(164, 312, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(0, 0, 0, 312);
  back.setColorAt(0, QColor(24, 62, 120));
  back.setColorAt(1, QColor(10, 24, 52));
  p.fillRect(image.rect(), back);
  p.save();
  p.translate(82, 150);
  p.rotate(-12);
  DrawFilmStrip(p, QRectF(-34, -120, 68, 240), 4);
  p.restore();
  return image;
}

QImage HeaderPicture() {
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(24, 24);
  p.rotate(-20);
  DrawFilmStrip(p, QRectF(-11, -21, 22, 42), 2);
  return image;
}

QImage FolderPicture() {
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(QColor(240, 240, 240));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(240, 200, 90));
  QPainterPath tab;
  tab.moveTo(2.5, 6.5);
  tab.lineTo(9.5, 6.5);
  tab.lineTo(11.5, 8.5);
  tab.lineTo(21.5, 8.5);
  tab.lineTo(21.5, 19.5);
  tab.lineTo(2.5, 19.5);
  tab.closeSubpath();
  p.drawPath(tab);
  p.setBrush(QColor(250, 220, 120));
  p.drawRect(QRectF(2.5, 10.5, 19, 9));
  return image;
}

}  // namespace setup
