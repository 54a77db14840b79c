// The programs' message pump: what one pump runs, and a timed pump that waits its time with the
// handlers that fall due meanwhile run.
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

#include "test_app.h"
#include "ui/pump.h"

namespace {

class Pump : public ::testing::Test, WithTestApp {};

TEST_F(Pump, OnePumpRunsWhatIsDueAndReturns) {
  int posted = 0;
  QTimer::singleShot(0, [&] { ++posted; });
  ui::PumpOnce();
  EXPECT_EQ(posted, 1);
  // Nothing due: it returns at once all the same.
  ui::PumpOnce();
  EXPECT_EQ(posted, 1);
}

TEST_F(Pump, ATimedPumpWaitsItsTimeAndRunsTheTicksThatFallDue) {
  using Clock = std::chrono::steady_clock;
  int ticks = 0, posted = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  const Clock::time_point start = Clock::now();
  ui::PumpFor(60);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  timer.stop();
  EXPECT_GE(waited.count(), 60);
  // A 5 ms timer ticks all through the wait, not once after it.
  EXPECT_GE(ticks, 3);

  // No time at all, or a negative one, still pumps once.
  for (int ms : {0, -5}) {
    QTimer::singleShot(0, [&] { ++posted; });
    ui::PumpFor(ms);
  }
  EXPECT_EQ(posted, 2);
}

}  // namespace
