#pragma once
// Waiting for the X server to show what a program asked of it. The server, and a window manager
// above all, takes its own time over a request, the more so on a busy machine; a test that reads a
// window's place, state or picture from the server reads it again until it shows what the test
// expects, then asserts on the value it read last, so that a failure names what the server held.
//
// Each wait may last kDeadline while the server keeps up. A wait that runs out has failed its test,
// so the rest of that test's waits look once, and the tests after it in the program share one more
// kDeadline: a fault that every read meets (a title never set, a window never mapped) then costs a
// program two deadlines at most, not one for each read, and ends with its assertions' messages
// well inside the test runner's limit rather than at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace server_wait {

using Clock = std::chrono::steady_clock;

// Far beyond the slowest window manager on a loaded machine: a wait ends as soon as the server
// shows what was expected, so only a test that fails waits this long.
inline constexpr std::chrono::seconds kDeadline{30};

namespace detail {

// The waits that ran out in this program: the test of the last one, and the time by which every
// later wait ends (kDeadline after the first).
struct RunOut {
  bool any = false;
  const ::testing::TestInfo* test = nullptr;
  Clock::time_point cutoff;
};

inline RunOut& State() {
  static RunOut state;
  return state;
}

inline const ::testing::TestInfo* CurrentTest() { return ::testing::UnitTest::GetInstance()->current_test_info(); }

}  // namespace detail

// Notes that a wait of the running test ran out. Said on the error stream the first time, so that
// the failures of later reads that had little or no time to wait read as what they are.
inline void Missed() {
  detail::RunOut& state = detail::State();
  if (!state.any) {
    state.any = true;
    state.cutoff = Clock::now() + kDeadline;
    std::fprintf(stderr,
                 "server_wait: a wait ran out after %lld s; the rest of this test's waits look once, and "
                 "the later tests' waits end within %lld s\n",
                 static_cast<long long>(kDeadline.count()), static_cast<long long>(kDeadline.count()));
  }
  state.test = detail::CurrentTest();
}

// One wait, from its start: up to kDeadline, none in a test where a wait has run out, and no
// longer than the program's cutoff once one has.
class Wait {
public:
  Wait() : until_(Until()) {}
  // Whether the wait is over, its time having passed; one that is, is noted as run out (Missed).
  bool Over() const {
    if (Clock::now() < until_) return false;
    Missed();
    return true;
  }

private:
  static Clock::time_point Until() {
    const Clock::time_point now = Clock::now();
    const detail::RunOut& state = detail::State();
    if (!state.any) return now + kDeadline;
    if (state.test == detail::CurrentTest()) return now;
    return std::min(now + kDeadline, state.cutoff);
  }

  Clock::time_point until_;
};

// Calls read() until shows() accepts the value it returned or the wait is over, calling between()
// before each further read (to handle window messages, or to sleep); returns the value read last.
template <class Read, class Shows, class Between>
auto ReadUntil(const Read& read, const Shows& shows, const Between& between) {
  const Wait wait;
  auto value = read();
  while (!shows(value) && !wait.Over()) {
    between();
    value = read();
  }
  return value;
}

}  // namespace server_wait
