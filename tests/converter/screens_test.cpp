// Pictures of the converter's windows for a person to look at: written to <build>/screens/, or to
// <build>/screens/xcb/ when run on a real X11 display, where the screen's own rendering of each
// window (with its rounded shape) is written beside the widget's.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "form_pictures.h"
#include "main_form.h"
#include "message_form.h"
#include "session_state.h"
#include "splash_form.h"
#include "test_app.h"

namespace {

QDir ScreensDir() {
  QString path = QStringLiteral(TARNIVO_BUILD_DIR "/screens");
  bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (x11) path += QStringLiteral("/xcb");
  QDir dir(path);
  dir.mkpath(QStringLiteral("."));
  return dir;
}

// The window as its widgets draw it, with everything outside its region left transparent.
QImage Picture(TForm& form) {
  QImage drawn = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  if (form.WindowRgn().isEmpty()) return drawn;
  QImage shaped(drawn.size(), QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(form.WindowRgn());
  p.drawImage(0, 0, drawn);
  return shaped;
}

void Write(TForm& form, const QString& name) {
  QDir dir = ScreensDir();
  QImage image = Picture(form);
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(dir.filePath(name + ".png"))) << dir.filePath(name + ".png").toStdString();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // What the display shows at the window's place: the region cuts the corners there.
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap shot = screen->grabWindow(0, form.x(), form.y(), form.width(), form.height());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(dir.filePath(name + "_screen.png")));
    // The window is really on the display: the middle of its background is not the root's black.
    QImage s = shot.toImage();
    EXPECT_NE(s.pixelColor(s.width() / 2, 10), QColor(Qt::black)) << name.toStdString();
  }
}

// Keeps the events flowing for a moment so every control has painted.
void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(Screens, SplashMainWindowAndMessageDialogInEachMode) {
  TestApp();
  TConverterSession session;

  Tlogo_flash splash(session);
  splash.move(40, 40);
  splash.Show();
  splash.SetAlphaBlendValue(255);
  Settle();
  Write(splash, QStringLiteral("splash"));
  splash.Hide();

  TForm1 main(session);
  main.Show();
  Settle();
  Write(main, QStringLiteral("main_window"));

  Tsure_Form dialog(session, *main.main_button3);
  const struct {
    int mode;
    const char* text;
  } modes[] = {
      {0, "   Conversion finished. Open the destination folder?"},
      {1, "       Can not be recognize the video format!"},
      {2, "  The file already exists:\r  clip0001.jpg\r  Overwrite it?"},
  };
  for (const auto& m : modes) {
    session.MessageMode = m.mode;
    session.MessageText = QString::fromUtf8(m.text);
    dialog.move(main.x() + 395 - 181, main.y() + 265 - 98);
    QTimer::singleShot(0, [&] {
      Settle();
      Write(dialog, QStringLiteral("message_mode%1").arg(m.mode));
      dialog.QorButton2Click(nullptr);
    });
    dialog.ShowModal();
  }
  main.Hide();

  QDir dir = ScreensDir();
  for (const char* name : {"splash.png", "main_window.png", "message_mode0.png", "message_mode1.png", "message_mode2.png"})
    EXPECT_TRUE(dir.exists(QString::fromLatin1(name))) << name;
}
