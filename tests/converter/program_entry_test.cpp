/*
 * Tests the program's start-up against a fixed 1280×1024 screen. CreateConverterForms must make
 * the windows, with the main form first and hidden. ShowSplash must run the splash on its own with
 * the main window hidden, return after two clicks and clear its pointer. The application loop then
 * shows the centred main window until its exit button ends the loop, and DestroyConverterForms
 * clears the session's window pointers.
 */
#include "program_entry.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "main_form.h"
#include "session_state.h"
#include "message_form.h"
#include "splash_form.h"
#include "test_app.h"
#include "ui/screen.h"

TEST(ProgramEntry, MakesTheWindowsInOrderShowsTheSplashAloneThenTheMainWindow) {
  TApplication* app = TestApp();
  app->SetTitle(QStringLiteral("Tarnivo"));
  ui::SetScreenSize(QSize(1280, 1024));
  TConverterSession session;
  CreateConverterForms(session);
  ASSERT_NE(session.Windows.Form1, nullptr);
  ASSERT_NE(session.Windows.logo_flash, nullptr);
  ASSERT_NE(session.Windows.sure_Form, nullptr);
  EXPECT_EQ(app->MainForm(), session.Windows.Form1);  // the first window made is the main form
  EXPECT_FALSE(session.Windows.Form1->Visible());

  bool mainHiddenDuringSplash = false;
  QPoint splashAt;
  // The timer fires inside ShowSplash's own loop, so the checks see the windows while the splash
  // is up.
  QTimer::singleShot(50, [&] {
    mainHiddenDuringSplash = !session.Windows.Form1->Visible() && session.Windows.logo_flash->Visible();
    splashAt = session.Windows.logo_flash->pos();
    // A click skips the fade-in, the next one the hold.
    session.Windows.logo_flash->Image1MouseDown(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0);
    session.Windows.logo_flash->Image1MouseUp(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0);
  });
  ShowSplash(session);
  EXPECT_TRUE(mainHiddenDuringSplash);
  // The expected corner is the centre of the 1280×1024 screen, (640, 512), moved up and left by
  // 195 and 108.
  EXPECT_EQ(splashAt, QPoint(640 - 195, 512 - 108));
  EXPECT_EQ(session.Windows.logo_flash, nullptr);

  // The message loop shows the main window, centred; closing it ends the loop.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(session.Windows.Form1->Visible());
    EXPECT_EQ(session.Windows.Form1->pos(), QPoint(640 - 395, 512 - 265));
    session.Windows.Form1->EXIT_BUTTONClick(nullptr);
  });
  // Run returns only after the exit button clicked from the timer ends the loop; 0 is its result.
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(app->Terminated());
  DestroyConverterForms(session);
  EXPECT_EQ(session.Windows.Form1, nullptr);
  EXPECT_EQ(session.Windows.sure_Form, nullptr);
  ui::SetScreenSize(std::nullopt);
}
