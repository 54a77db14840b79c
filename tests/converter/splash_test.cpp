/*
 * The splash's fade-in, hold, fade-out and mouse handling are tested by calling its timer handlers
 * directly, so no real time passes. The fixture starts the splash with FormShow; Ticks then runs
 * Timer1's handler while the fade timer is on. Timer2 on with Timer1 off marks the hold. The
 * session's Splash part holds the alpha value and the fading-out flag that the checks read. One
 * last test instead shows the splash modally and lets its real timers run it to the end.
 */
#include "splash_form.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "session_state.h"
#include "test_app.h"

namespace {

// Drives the splash's timers by hand: each step runs the handler of whichever timer is on.
class Splash : public ::testing::Test, WithTestApp {
protected:
  // OnClose is counted so that Ticks can stop once the splash closes; FormShow turns on the
  // fade-in timer that the tests then drive.
  Splash() {
    splash_.OnClose = [this] { ++closes_; };
    splash_.FormShow();
  }
  // Runs fade ticks while the fade timer is on, recording the alpha value after each.
  std::vector<int> Ticks(int limit = 100) {
    std::vector<int> shown;
    // The loop stops when the limit is reached, when the fade timer turns off (the hold has
    // started, or the splash has stopped), or after a close.
    for (int i = 0; i < limit && splash_.Timer1.Enabled() && closes_ == 0; ++i) {
      splash_.Timer1Timer();
      shown.push_back(splash_.AlphaBlendValue());
    }
    return shown;
  }
  void Press() { splash_.Image1MouseDown(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0); }
  void Release() { splash_.Image1MouseUp(nullptr, ui::TMouseButton::mbLeft, {}, 0, 0); }
  // A hold means the 2000 ms timer is waiting while no fade is running.
  bool Holding() const { return splash_.Timer2.Enabled() && !splash_.Timer1.Enabled(); }

  TConverterSession session_;
  // splash_ is declared after session_, so session_ is built first and the splash gets a session
  // that already exists.
  Tlogo_flash splash_{session_};
  int closes_ = 0;
};

// For example, Steps(0, 15, 18) gives 0, 15, …, 255, because 17 × 15 = 255.
std::vector<int> Steps(int from, int step, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i * step);
  return v;
}

}  // namespace

TEST_F(Splash, IsMadeTransparentBorderlessAndOnTopAtItsOwnSize) {
  Tlogo_flash fresh(session_);
  EXPECT_EQ(fresh.AlphaBlendValue(), 0);
  EXPECT_EQ(fresh.size(), QSize(390, 217));
  EXPECT_TRUE(fresh.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(fresh.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(fresh.windowType(), Qt::SplashScreen);  // no task-bar entry of its own
  EXPECT_TRUE(fresh.WindowRgn().isEmpty());
  EXPECT_FALSE(fresh.Timer1.Enabled());
  EXPECT_FALSE(fresh.Timer2.Enabled());
  EXPECT_EQ(fresh.Timer1.Interval(), 30);
  EXPECT_EQ(fresh.Timer2.Interval(), 2000);
  EXPECT_FALSE(fresh.Image1->Picture().Empty());
}

TEST_F(Splash, LeftAloneItFadesInHoldsAndFadesOut) {
  // 0, 15, …, 255 on 18 ticks; the 19th starts the hold at 255.
  std::vector<int> fadeIn = Ticks();
  std::vector<int> expected = Steps(0, 15, 18);
  expected.push_back(255);
  EXPECT_EQ(fadeIn, expected);
  EXPECT_TRUE(Holding());
  EXPECT_EQ(session_.Splash.SplashAlpha, 255);

  splash_.Timer2Timer();
  EXPECT_TRUE(session_.Splash.SplashFadingOut);
  EXPECT_FALSE(splash_.Timer2.Enabled());
  // 255, 245, …, 5 on 26 ticks; the last brings the value below zero and closes the splash.
  EXPECT_EQ(Ticks(), Steps(255, -10, 26));
  EXPECT_EQ(session_.Splash.SplashAlpha, -5);
  EXPECT_EQ(closes_, 1);
}

TEST_F(Splash, AClickWhileFadingInSkipsTheHold) {
  Ticks(3);
  Press();
  EXPECT_EQ(splash_.AlphaBlendValue(), 255);
  EXPECT_TRUE(Holding());
  Release();
  EXPECT_TRUE(session_.Splash.SplashFadingOut);
  EXPECT_TRUE(splash_.Timer1.Enabled());
  EXPECT_FALSE(splash_.Timer2.Enabled());
  // The first fade-out tick still shows 255, because a tick shows the value and only then lowers
  // it.
  EXPECT_EQ(Ticks().front(), 255);
}

TEST_F(Splash, APressWhileHoldingStartsTheFadeOutAndTheReleaseChangesNothing) {
  Ticks();
  ASSERT_TRUE(Holding());
  Press();
  EXPECT_TRUE(session_.Splash.SplashFadingOut);
  EXPECT_TRUE(splash_.Timer1.Enabled());
  Release();
  EXPECT_TRUE(splash_.Timer1.Enabled());
  EXPECT_FALSE(splash_.Timer2.Enabled());
  // No tick has run since the press, so the value is still the 255 set at the hold.
  EXPECT_EQ(session_.Splash.SplashAlpha, 255);
}

TEST_F(Splash, PressesWhileFadingOutChangeNothing) {
  Ticks();
  splash_.Timer2Timer();
  Ticks(4);
  // After four fade-out ticks the value is 255 − 4 × 10 = 215.
  int alpha = session_.Splash.SplashAlpha;
  for (int i = 0; i < 3; ++i) {
    Press();
    Release();
  }
  EXPECT_EQ(session_.Splash.SplashAlpha, alpha);
  EXPECT_TRUE(session_.Splash.SplashFadingOut);
  EXPECT_TRUE(splash_.Timer1.Enabled());
  EXPECT_FALSE(splash_.Timer2.Enabled());
}

TEST(SplashShownModally, RunsItsWholeCourseOnItsTimersAndCloses) {
  TestApp();
  TConverterSession session;
  Tlogo_flash splash(session);
  int lowest = 255, highest = 0;
  bool heldOpaque = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    lowest = std::min(lowest, splash.AlphaBlendValue());
    highest = std::max(highest, splash.AlphaBlendValue());
    // This is only true while the hold timer is on and the splash is fully opaque, which proves
    // the hold was reached under real timing.
    if (splash.Timer2.Enabled() && splash.AlphaBlendValue() == 255) heldOpaque = true;
  });
  sampler.start(5);
  QElapsedTimer clock;
  clock.start();
  splash.ShowModal();
  qint64 ms = clock.elapsed();
  // 18 ticks in, the hold, 26 ticks out: at least 2000 + 44 × 30 ms.
  EXPECT_GE(ms, 2000 + 44 * 30 - 100);
  EXPECT_LT(ms, 15000);
  EXPECT_FALSE(splash.Visible());
  EXPECT_TRUE(heldOpaque);
  EXPECT_EQ(highest, 255);
  // The last value shown is 5, and the 5 ms sampler only needs to catch one of the final steps to
  // pass.
  EXPECT_LE(lowest, 15);
  EXPECT_EQ(session.Splash.SplashAlpha, -5);
}
