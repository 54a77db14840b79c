#pragma once
// Pictures of the programs' windows for a person to look at: written to <build>/screens/, or to
// <build>/screens/xcb/ when run on a real X11 display, where the screen's own rendering of each
// window (with its rounded shape) is written beside the widget's.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include "server_wait.h"
#include "ui/form.h"
#include "ui/pump.h"

namespace screens {

inline QDir ScreensDir() {
  QString path = QStringLiteral(TARNIVO_BUILD_DIR "/screens");
  bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (x11) path += QStringLiteral("/xcb");
  QDir dir(path);
  dir.mkpath(QStringLiteral("."));
  return dir;
}

// Keeps the events flowing for a moment so every control has painted.
inline void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The window as its widgets draw it; a form's outside its region is left transparent.
inline QImage Picture(QWidget& window) {
  QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  auto* form = dynamic_cast<TForm*>(&window);
  if (!form || form->WindowRgn().isEmpty()) return drawn;
  QImage shaped(drawn.size(), QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(form->WindowRgn());
  p.drawImage(0, 0, drawn);
  return shaped;
}

inline void Write(QWidget& window, const QString& name) {
  Settle();
  QDir dir = ScreensDir();
  QImage image = Picture(window);
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(dir.filePath(name + ".png"))) << dir.filePath(name + ".png").toStdString();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // What the display shows at the window's place: the region cuts the corners there. It is
    // taken again, handling window messages in between, until the window is really on the display
    // (the middle of its background is not the root's black) or the deadline passes: a busy
    // server maps and paints a window just shown in its own time.
    const auto shot = [&] {
      const QPoint origin = window.mapToGlobal(QPoint(0, 0));
      return QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height());
    };
    const auto onDisplay = [](const QPixmap& p) {
      return !p.isNull() && p.toImage().pixelColor(p.width() / 2, 10) != QColor(Qt::black);
    };
    const QPixmap shown = server_wait::ReadUntil(shot, onDisplay, [] { ui::PumpFor(10); });
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(shown.save(dir.filePath(name + "_screen.png")));
    const QImage s = shown.toImage();
    EXPECT_NE(s.pixelColor(s.width() / 2, 10), QColor(Qt::black)) << name.toStdString();
  }
}

}  // namespace screens
