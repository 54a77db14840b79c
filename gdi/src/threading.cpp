#include "gdi/threading.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

class TSteadyClock final : public TClock {
public:
  std::int64_t Milliseconds() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(std::uint32_t ms) override {
    if (ms == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::uint32_t timeoutMs, const std::function<bool()>& ready) override {
    if (timeoutMs == INFINITE) {
      cv.wait(lock, ready);
      return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
};

TSteadyClock& SteadyClock() {
  static TSteadyClock clock;
  return clock;
}

std::atomic<TClock*> g_activeClock{nullptr};

// Set during static initialisation, which runs on the thread that starts the program.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

struct TSyncCall {
  const std::function<void()>* step = nullptr;
  std::exception_ptr error;
  bool done = false;
};

struct TSyncQueue {
  std::mutex mutex;
  // Signalled when a queued call has run; `completed` counts them.
  std::condition_variable done;
  std::uint64_t completed = 0;
  // Signalled when a call is queued or a thread's body has ended: what the main thread waits for.
  std::condition_variable changed;
  std::deque<TSyncCall*> calls;
  std::function<void()> wakeup;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue queue;
  return queue;
}

std::atomic<int> g_runningThreads{0};

// A wait in real time on the queue's lock; INFINITE waits without limit.
template <class Ready>
bool WaitReal(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs,
              Ready ready) {
  if (timeoutMs == INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

TClock& SystemClock() { return SteadyClock(); }

TClock& ActiveClock() {
  TClock* clock = g_activeClock.load();
  return clock ? *clock : SteadyClock();
}

TClock* SetActiveClock(TClock* clock) {
  TClock* previous = g_activeClock.exchange(clock);
  return previous ? previous : &SteadyClock();
}

std::int64_t GetTickCount() { return ActiveClock().Milliseconds(); }

void SleepMilliseconds(std::uint32_t ms) { ActiveClock().Sleep(ms); }

void TAutoResetEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    signaled_ = true;
  }
  cv_.notify_one();
}

void TAutoResetEvent::ResetEvent() {
  std::lock_guard<std::mutex> guard(mutex_);
  signaled_ = false;
}

TWaitResult TAutoResetEvent::WaitFor(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ActiveClock().WaitUntil(cv_, lock, timeoutMs, [this] { return signaled_; }))
    return TWaitResult::wrTimeout;
  signaled_ = false;
  return TWaitResult::wrSignaled;
}

bool IsMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }

void SetMainThread() { g_mainThread.store(std::this_thread::get_id()); }

void Synchronize(const std::function<void()>& step) {
  if (IsMainThread()) {
    step();
    return;
  }
  TSyncQueue& queue = SyncQueue();
  TSyncCall call;
  call.step = &step;
  std::function<void()> wakeup;
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.calls.push_back(&call);
    wakeup = queue.wakeup;
  }
  queue.changed.notify_all();
  if (wakeup) wakeup();
  std::unique_lock<std::mutex> lock(queue.mutex);
  queue.done.wait(lock, [&call] { return call.done; });
  if (call.error) std::rethrow_exception(call.error);
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  TSyncQueue& queue = SyncQueue();
  // Only the calls queued by now: a thread that queues its next call as soon as one has run must
  // not keep the main thread in here.
  std::deque<TSyncCall*> calls;
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    calls.swap(queue.calls);
  }
  for (TSyncCall* call : calls) {
    try {
      (*call->step)();
    } catch (...) {
      call->error = std::current_exception();
    }
    {
      // The waiting thread owns `call`; it may go away as soon as done is seen.
      std::lock_guard<std::mutex> guard(queue.mutex);
      call->done = true;
      ++queue.completed;
    }
    queue.done.notify_all();
  }
  return !calls.empty();
}

bool WaitForSynchronize(std::uint32_t timeoutMs) {
  TSyncQueue& queue = SyncQueue();
  if (IsMainThread()) {
    if (CheckSynchronize()) return true;
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      if (!WaitReal(queue.changed, lock, timeoutMs, [&queue] { return !queue.calls.empty(); })) return false;
    }
    return CheckSynchronize();
  }
  std::unique_lock<std::mutex> lock(queue.mutex);
  const std::uint64_t seen = queue.completed;
  return WaitReal(queue.done, lock, timeoutMs, [&queue, seen] { return queue.completed != seen; });
}

void SetSynchronizeWakeup(std::function<void()> wakeup) {
  TSyncQueue& queue = SyncQueue();
  std::lock_guard<std::mutex> guard(queue.mutex);
  queue.wakeup = std::move(wakeup);
}

TThread::~TThread() {
  // A thread that frees itself has detached before it gets here; any other is joined, and must
  // have ended already: its body ran the derived object, which is gone by now.
  if (!thread_.joinable()) return;
  if (!finished_.load()) {
    std::fputs("TThread destroyed while its body still runs; the derived class must wait for it (WaitFor) "
               "in its own destructor\n",
               stderr);
    std::abort();
  }
  thread_.join();
}

void TThread::Resume() {
  std::lock_guard<std::mutex> guard(startMutex_);
  if (started_.load()) return;
  started_.store(true);
  g_runningThreads.fetch_add(1);
  thread_ = std::thread([this] {
    Run();
    g_runningThreads.fetch_sub(1);
  });
}

void TThread::WaitFor() {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  if (IsMainThread()) {
    TSyncQueue& queue = SyncQueue();
    for (;;) {
      CheckSynchronize();
      std::unique_lock<std::mutex> lock(queue.mutex);
      queue.changed.wait(lock, [&] { return finished_.load() || !queue.calls.empty(); });
      if (finished_.load()) break;
    }
  }
  thread_.join();
}

int TThread::RunningCount() { return g_runningThreads.load(); }

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Run() {
  {
    // Resume is still storing thread_ until it lets go of the lock.
    std::lock_guard<std::mutex> guard(startMutex_);
  }
  try {
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
  try {
    DoTerminate();
  } catch (...) {
    // The termination step has nobody to report to; the thread still ends cleanly.
  }
  if (FreeOnTerminate) {
    thread_.detach();
    finished_.store(true);
    delete this;
    return;
  }
  TSyncQueue& queue = SyncQueue();
  {
    // Under the queue's lock, so that a main thread about to wait in WaitFor cannot miss it.
    std::lock_guard<std::mutex> guard(queue.mutex);
    finished_.store(true);
  }
  queue.changed.notify_all();
}
