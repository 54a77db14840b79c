// Pictures of the conversion settings dialog for a person to look at: with each format's panel and
// during a run, written to <build>/screens/ (or <build>/screens/xcb/ on a real X11 display).
#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include "conversion_fixture.h"

using namespace conversion_test;

namespace {

QDir ScreensDir() {
  QString path = QStringLiteral(TARNIVO_BUILD_DIR "/screens");
  if (QGuiApplication::platformName() == QLatin1String("xcb")) path += QStringLiteral("/xcb");
  QDir dir(path);
  dir.mkpath(QStringLiteral("."));
  return dir;
}

void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Write(TForm& form, const QString& name) {
  Settle();
  QImage drawn = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QImage shaped(drawn.size(), QImage::Format_ARGB32);
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(form.WindowRgn());
  p.drawImage(0, 0, drawn);
  p.end();
  const QString file = ScreensDir().filePath(name + QStringLiteral(".png"));
  ASSERT_TRUE(shaped.save(file)) << file.toStdString();
}

}  // namespace

TEST_F(ConversionRun, ScreensOfTheSettingsDialog) {
  const char* names[] = {"gif", "still_gif", "jpeg", "bmp", "tga", "tiff", "pcx", "png", "ico"};
  UseVideo(64, 48, 10, 2000, 0, 15);
  QTimer::singleShot(0, [&] {
    dialog.RadioButton2->SetChecked(true);
    dialog.Edit1->SetText(QString::fromStdString(folder.string()));
    for (int i = 0; i < 9; ++i) {
      dialog.ComboBox1->SetItemIndex(i);
      dialog.ComboBox1Change(dialog.ComboBox1);
      Write(dialog, QStringLiteral("run_form_") + QString::fromLatin1(names[i]));
    }
    // During a run: the gauge moves; the picture is taken, then the run is stopped.
    dialog.ComboBox1->SetItemIndex(7);
    dialog.ComboBox1Change(dialog.ComboBox1);
    main.IPS->SetValue(10);
    bool shot = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!shot && session.ConversionRunning && dialog.Gauge1->Value() >= 60) {
        shot = true;
        Write(dialog, QStringLiteral("run_form_running"));
        dialog.QorButton1Click(dialog.QorButton1);  // Run doubles as the stop button
      }
    });
    poll.start(0);
    dialog.QorButton1Click(dialog.QorButton1);
    EXPECT_TRUE(shot);
  });
  dialog.ShowModal();
}
