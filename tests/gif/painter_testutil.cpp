/*
 * Gives the painter tests a clock they control, animated images built in memory, and pumping of
 * the main thread's queued calls with a real-time limit. TManualClock moves its own time only on
 * Sleep, on limited waits, or on Advance, and logs each request as text. Its time and its count of
 * unlimited waits are atomics, because painter threads and the test thread touch them at the same
 * moment; the log has a mutex of its own. PumpUntil and WaitForPainterThreads run queued calls
 * through CheckSynchronize until a condition holds or a steady-clock deadline passes, and
 * TManualClock never moves that deadline.
 */
#include "painter_testutil.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"

namespace paintertest {

void TManualClock::Sleep(std::uint32_t ms) {
  // Sleep(0) only yields: time stays put and nothing is logged, so "sleep N" entries always have N
  // > 0.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  Mark("sleep " + std::to_string(ms));
  // The whole interval passes at once, so Sleep(40) at 1000 reads 1040 as soon as it returns.
  now_.fetch_add(ms);
}

bool TManualClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             std::uint32_t timeoutMs, const std::function<bool()>& ready) {
  // A condition that already holds returns at once, with no log entry and no time passing.
  if (ready()) return true;
  // An unlimited wait blocks for real on cv. The counter goes up before blocking, so a test that
  // sees WaitingWithoutLimit() true knows the painter is parked and can signal it.
  if (timeoutMs == INFINITE) {
    Mark("wait inf");
    unlimitedWaits_.fetch_add(1);
    cv.wait(lock, ready);
    return true;
  }
  Mark("wait " + std::to_string(timeoutMs));
  // A limited wait never blocks: its full timeout passes at once and the result is whatever
  // ready() says afterwards. A wait of 100 at 1000 therefore leaves the clock at 1100 and returns
  // false unless the condition became true in the meantime.
  now_.fetch_add(timeoutMs);
  return ready();
}

// Returns a copy made under the lock, so the caller can read it while painter threads keep
// marking.
std::vector<std::string> TManualClock::Log() {
  std::lock_guard<std::mutex> guard(logMutex_);
  return log_;
}

void TManualClock::ClearLog() {
  std::lock_guard<std::mutex> guard(logMutex_);
  log_.clear();
}

void TManualClock::Mark(const std::string& text) {
  std::lock_guard<std::mutex> guard(logMutex_);
  log_.push_back(text);
}

// The image is created with new and is not freed here. Each frame gets a local copy of its spec's
// rectangle and fill, and is appended in spec order.
TGIFImage* BuildImage(const std::vector<TFrameSpec>& frames, int screenWidth, int screenHeight) {
  auto* image = new TGIFImage();
  TGIFGlobalColorMap& table = image->GlobalColorTable();
  // The order of this list fixes the colour indices that TFrameSpec::fill refers to.
  for (TColor c : {clBlack, clRed, clLime, clBlue, clWhite, TColor(0x00FFFF)}) table.AppendColor(c);
  image->SetScreenWidth(screenWidth);
  image->SetScreenHeight(screenHeight);
  for (const TFrameSpec& layout : frames) {
    auto* frame = new TGIFSubImage(image);
    frame->SetFrameBounds(layout.left, layout.top, layout.width, layout.height);
    frame->RequirePixels();
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) frame->ScanlineAt(y)[x] = layout.fill;
    // The looping extension is appended before the control extension, so a frame that has both
    // lists the loop first.
    if (layout.loopCount >= 0) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      loop->LoopCount = static_cast<std::uint16_t>(layout.loopCount);
      frame->FrameExtensions().AppendItem(loop);
    }
    // Disposal and transparency exist only on the control extension, so a spec with delay -1
    // ignores its disposal and transparent values.
    if (layout.delay >= 0) {
      auto* control = new TGIFGraphicControlExtension(frame);
      control->SetFrameDelay(static_cast<std::uint16_t>(layout.delay));
      control->SetDisposalMethod(static_cast<TGIFDisposal>(layout.disposal));
      frame->FrameExtensions().AppendItem(control);
      if (layout.transparent >= 0) {
        control->SetTransparentIndex(static_cast<std::uint8_t>(layout.transparent));
        control->SetTransparencyOn(true);
      }
    }
    image->AppendFrame(frame);
  }
  return image;
}

bool PumpUntil(const std::function<bool()>& done, int boundMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
  // done() is checked before the deadline, so a condition that already holds returns true even
  // with a zero bound.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // When CheckSynchronize ran nothing, the loop sleeps 200 µs instead of spinning; when it ran
    // something, the loop checks again at once.
    if (!CheckSynchronize()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

bool WaitForPainterThreads(int boundMilliseconds) {
  // Pumps while it waits, so calls the threads queue for the main thread keep running until they
  // end.
  return PumpUntil([] { return TThread::RunningCount() == 0; }, boundMilliseconds);
}

std::string FreshFolder(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(TARNIVO_TEST_TMP) / "painter" / name;
  // Whatever an earlier run left there is removed, so the folder always starts empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A command that did not exit normally, for example one killed by a signal, yields -1 instead of
  // a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace paintertest
