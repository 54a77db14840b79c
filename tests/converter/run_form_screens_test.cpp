// Pictures of the conversion settings dialog for a person to look at: with each format's panel and
// during a run, written to <build>/screens/ (or <build>/screens/xcb/ on a real X11 display).
#include <QTimer>

#include "conversion_fixture.h"
#include "screens_support.h"

using namespace conversion_test;
using screens::Write;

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
      if (!shot && session.Flags.ConversionRunning && dialog.Gauge1->Value() >= 60) {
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
