#pragma once
// Test helpers of the animation painter: a clock that runs on its own time, images built frame by
// frame in memory, and pumping the main thread's queue with a real-time bound.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/threading.h"
#include "gif/gif_image.h"

namespace paintertest {

// Time passes only when someone sleeps or waits with a limit: a timed wait that is not ended by its
// event lets its whole time pass at once. Waits without a limit block for real until signalled.
class TManualClock final : public TClock {
public:
  std::int64_t Milliseconds() override { return now_.load(); }
  void Sleep(std::uint32_t ms) override;
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs,
                 const std::function<bool()>& ready) override;

  // Time spent working, as a handler that takes a while would spend it.
  void Advance(std::int64_t ms) { now_.fetch_add(ms); }

  // What the painter asked for, in order: "sleep N" (N > 0) and "wait N" / "wait inf".
  std::vector<std::string> Log();
  void ClearLog();
  // Appends a marker (from handlers) so that waits can be told apart per frame.
  void Mark(const std::string& text);
  // True once a wait without limit has begun.
  bool WaitingWithoutLimit() const { return unlimitedWaits_.load() > 0; }

private:
  std::atomic<std::int64_t> now_{1000};
  std::atomic<int> unlimitedWaits_{0};
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// Installs a clock for one scope.
class TScopedClock {
public:
  explicit TScopedClock(TClock& clock) : previous_(SetActiveClock(&clock)) {}
  ~TScopedClock() { SetActiveClock(previous_ == &SystemClock() ? nullptr : previous_); }

private:
  TClock* previous_;
};

struct TFrameSpec {
  int left = 0, top = 0, width = 4, height = 4;
  std::uint8_t fill = 1;    // colour index of every pixel
  int delay = -1;           // hundredths; -1: no graphic control extension
  int disposal = 1;         // the control block's three bits, 0 to 7
  int transparent = -1;     // transparent index, -1: none
  int loopCount = -1;       // a looping extension in front, -1: none
};

// An image whose frames use one global table: 0 black, 1 red, 2 lime, 3 blue, 4 white, 5 yellow.
TGIFImage* BuildImage(const std::vector<TFrameSpec>& frames, int screenWidth, int screenHeight);

// Runs the main thread's queued calls until done() or until a real second bound passes; returns
// done().
bool PumpUntil(const std::function<bool()>& done, int boundMilliseconds = 10000);

// Waits (pumping) until every painter thread has ended, bounded in real time.
bool WaitForPainterThreads(int boundMilliseconds = 10000);

// A unique, empty folder under the test temporary folder.
std::string FreshFolder(const std::string& name);
// Runs a shell command; its exit status.
int RunShell(const std::string& command);

}  // namespace paintertest
