#include "program_entry.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "forms.h"
#include "main_form.h"
#include "message_form.h"
#include "splash_form.h"
#include "test_app.h"
#include "ui/screen.h"

TEST(ProgramEntry, MakesTheWindowsInOrderShowsTheSplashAloneThenTheMainWindow) {
  TApplication* app = TestApp();
  app->SetTitle(QStringLiteral("Tarnivo"));
  ui::SetScreenSize(QSize(1280, 1024));
  CreateConverterForms();
  ASSERT_NE(Form1, nullptr);
  ASSERT_NE(logo_flash, nullptr);
  ASSERT_NE(sure_Form, nullptr);
  EXPECT_EQ(app->MainForm(), Form1);  // the first window made is the main form
  EXPECT_FALSE(Form1->Visible());

  bool mainHiddenDuringSplash = false;
  QPoint splashAt;
  QTimer::singleShot(50, [&] {
    mainHiddenDuringSplash = !Form1->Visible() && logo_flash->Visible();
    splashAt = logo_flash->pos();
    // A click skips the fade-in, the next one the hold.
    logo_flash->Image1MouseDown(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0);
    logo_flash->Image1MouseUp(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0);
  });
  ShowSplash();
  EXPECT_TRUE(mainHiddenDuringSplash);
  EXPECT_EQ(splashAt, QPoint(640 - 195, 512 - 108));
  EXPECT_EQ(logo_flash, nullptr);

  // The message loop shows the main window, centred; closing it ends the loop.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Form1->pos(), QPoint(640 - 395, 512 - 265));
    Form1->EXIT_BUTTONClick(nullptr);
  });
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(app->Terminated());
  DestroyConverterForms();
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(sure_Form, nullptr);
  ui::SetScreenSize(std::nullopt);
}
