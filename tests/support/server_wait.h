#pragma once
// Waiting for the X server to show what a program asked of it. The server, and a window manager
// above all, takes its own time over a request, the more so on a busy machine; a test that reads a
// window's place, state or picture from the server reads it again until it shows what the test
// expects, then asserts on the value it read last, so that a failure names what the server held.
#include <chrono>

namespace server_wait {

// Far beyond the slowest window manager on a loaded machine: a wait ends as soon as the server
// shows what was expected, so only a test that fails waits this long.
inline constexpr std::chrono::seconds kDeadline{30};

// Calls read() until shows() accepts the value it returned or the deadline has passed, calling
// between() before each further read (to handle window messages, or to sleep); returns the value
// read last.
template <class Read, class Shows, class Between>
auto ReadUntil(const Read& read, const Shows& shows, const Between& between) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  auto value = read();
  while (!shows(value) && std::chrono::steady_clock::now() < until) {
    between();
    value = read();
  }
  return value;
}

}  // namespace server_wait
