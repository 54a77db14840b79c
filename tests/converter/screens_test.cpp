// The splash, the main window and the message dialog, pictured (see screens_support.h).
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "form_pictures.h"
#include "main_form.h"
#include "message_form.h"
#include "session_state.h"
#include "splash_form.h"
#include "screens_support.h"
#include "test_app.h"
#include "ui/dialogs.h"
#include "video/av_probe.h"
#include "video_fixtures.h"


using namespace screens;

// Each picture is written through Write under the given name, and the file list at the end checks
// that all seven pictures exist in ScreensDir.
TEST(Screens, SplashMainWindowAndMessageDialogInEachMode) {
  TestApp();
  TConverterSession session;

  Tlogo_flash splash(session);
  splash.move(40, 40);
  splash.Show();
  // A new splash starts at alpha 0, so it is made fully opaque here; otherwise the picture would
  // show nothing of it.
  splash.SetAlphaBlendValue(255);
  Settle();
  Write(splash, QStringLiteral("splash"));
  splash.Hide();

  TForm1 main(session);
  main.Show();
  Settle();
  Write(main, QStringLiteral("main_window"));

  // One dialog object is reused for all five texts, so each loop pass only changes the session's
  // message and shows it again.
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
    // The dialog reads its mode and text from session.Message, so both are set before ShowModal;
    // the numbers 0, 1 and 2 become the picture names message_mode0 to message_mode2.
    session.Message.MessageMode = static_cast<TMessageMode>(m.mode);
    session.Message.MessageText = QString::fromUtf8(m.text);
    // The dialog is placed at the same offset from the main window on every pass, so all the
    // message pictures frame it alike.
    dialog.move(main.x() + 395 - 181, main.y() + 265 - 98);
    // ShowModal runs its own event loop and does not return, so the picture and the button click
    // are queued to run inside that loop; the click is what lets ShowModal return, and without it
    // the test would hang.
    QTimer::singleShot(0, [&] {
      Settle();
      Write(dialog, QStringLiteral("message_mode%1").arg(m.mode));
      dialog.QorButton2Click(nullptr);
    });
    dialog.ShowModal();
  }
  // Failures whose reasons are longer than the dialog is wide: one that fits its height once broken,
  // and one with a long path that makes the dialog taller.
  const struct {
    const char* name;
    // A QString rather than a literal, because the second text is built at run time from 20 runs
    // of ten 'd's, which gives one 200-character folder name.
    QString text;
  } longTexts[] = {
      {"message_long", QStringLiteral("1 output file(s) could not be written:\rclip.gif: Cannot create file "
                                      "\"/home/user/Videos/holiday 2023/the long trip along the coast/day "
                                      "three/clip.gif\". Permission denied")},
      {"message_long_path",
       QStringLiteral("1 output file(s) could not be written:\rclip.gif: Cannot create file \"/home/user/") +
           QString(10, QLatin1Char('d')).repeated(20) + QStringLiteral("/clip.gif\". Permission denied")},
  };
  for (const auto& t : longTexts) {
    // Both long texts use OkOnly, so only the wrapping and the dialog's height change between the
    // two pictures.
    session.Message.MessageMode = TMessageMode::OkOnly;
    session.Message.MessageText = t.text;
    dialog.move(main.x() + 395 - 181, main.y() + 265 - 98);
    QTimer::singleShot(0, [&] {
      Settle();
      Write(dialog, QString::fromLatin1(t.name));
      dialog.QorButton2Click(nullptr);
    });
    dialog.ShowModal();
  }
  main.Hide();

  QDir dir = ScreensDir();
  for (const char* name : {"splash.png", "main_window.png", "message_mode0.png", "message_mode1.png", "message_mode2.png",
                           "message_long.png", "message_long_path.png"})
    EXPECT_TRUE(dir.exists(QString::fromLatin1(name))) << name;
}

TEST(Screens, MainWindowWithAVideoOpenAfterADragAndWhilePlaying) {
  TestApp();
  TConverterSession session;
  TForm1 main(session);
  session.AppFolder = std::string(TARNIVO_PROGRAM_DIR) + "/";
  // A 25 fps clip 12 s long gives 25 × 12 = 300 frames, which the assertion below checks after
  // opening.
  const auto clip = video_test::MakeClip(
      "screens", "mp4", "-f lavfi -i testsrc2=size=640x360:rate=25:duration=12 -c:v libx264 -g 25 -pix_fmt yuv420p");
  // The open dialog is replaced by a handler that returns the clip's path, so OPEN_BUTTON opens it
  // without user input; the previous handler is put back right after the open.
  auto previous = ui::SetOpenDialogHandler([&](const ui::TOpenDialog&) { return QString::fromStdString(clip.string()); });
  main.move(40, 40);
  main.Show();
  Settle();
  main.OPEN_BUTTONClick(main.OPEN_BUTTON);
  ui::SetOpenDialogHandler(previous);
  ASSERT_EQ(session.Video.PositionState.FrameCount, 300);
  Settle();
  Write(main, QStringLiteral("main_video_open"));

  // The end marker dragged 90 pixels to the left, one mouse event per step.
  QPoint global = main.Panel2->mapToGlobal(QPoint(5, 9));
  // Nine moves of 10 px take the end marker 90 px left, from the track's end at 481 to 391.
  QTest::mousePress(main.Panel2, Qt::LeftButton, {}, QPoint(5, 9));
  for (int i = 0; i < 9; ++i) {
    global.rx() -= 10;
    QTest::mouseMove(main.Panel2, main.Panel2->mapFromGlobal(global));
  }
  QTest::mouseRelease(main.Panel2, Qt::LeftButton, {}, main.Panel2->mapFromGlobal(global));
  EXPECT_EQ(main.Panel2->x(), 391);
  Settle();
  Write(main, QStringLiteral("main_after_end_drag"));

  // Stop goes back to the range's start; half a second into play the picture is taken from inside
  // the play loop.
  main.STOP_BUTTONClick(main.STOP_BUTTON);
  // PLAY_BUTTONClick stays in its play loop, so the picture is taken from this timer while that
  // loop runs; PAUSE then ends the loop so PLAY_BUTTONClick returns and the test can go on.
  QTimer::singleShot(600, &main, [&] {
    main.Timer1Timer();
    Settle();
    Write(main, QStringLiteral("main_playing"));
    main.PAUSE_BUTTONClick(nullptr);
  });
  main.PLAY_BUTTONClick(main.PLAY_BUTTON);
  main.Hide();
  for (const char* name : {"main_video_open.png", "main_after_end_drag.png", "main_playing.png"})
    EXPECT_TRUE(ScreensDir().exists(QString::fromLatin1(name))) << name;
}
