#include "ui/pump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ui {

void PumpOnce() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PumpFor(std::int32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max<std::int32_t>(milliseconds, 0));
  for (;;) {
    PumpOnce();
    const Clock::time_point now = Clock::now();
    if (now >= until) return;
    // Input and timers that fall due meanwhile are handled at the next pump, a millisecond later
    // at most.
    std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(1)));
  }
}

}  // namespace ui
