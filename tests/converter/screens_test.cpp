// The splash, the main window and the message dialog, pictured (see screens_support.h).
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
#include "screens_support.h"
#include "test_app.h"


using namespace screens;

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
