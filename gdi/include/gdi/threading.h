#pragma once
// Threads beside the owner's thread, and what they need: an auto-reset event with timed waits, a
// millisecond clock that tests can replace, the main thread's queue of synchronised calls and a
// locked list. The animation painter is the one user; the programs themselves start no thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A wait without a time limit.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

// The time base of every timed wait and sleep here. The system clock is monotonic; a test installs
// its own to play animations without waiting in real time.
class TClock {
public:
  virtual ~TClock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::int64_t Milliseconds() = 0;
  // Sleeps for ms milliseconds; 0 only gives up the time slice.
  virtual void Sleep(std::uint32_t ms) = 0;
  // With `lock` held on entry and exit: blocks on `cv` until ready() holds or timeoutMs have passed
  // on this clock (INFINITE: no limit). Returns ready().
  virtual bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         std::uint32_t timeoutMs, const std::function<bool()>& ready) = 0;
};

// The real, monotonic clock.
TClock& SystemClock();
// The clock in use: the system clock unless a test installed another.
TClock& ActiveClock();
// Installs a clock (not owned; it must outlive its use) and returns the one it replaces; nullptr
// brings back the system clock. Install it while no thread is waiting.
TClock* SetActiveClock(TClock* clock);
// The active clock's milliseconds, and its sleep.
std::int64_t GetTickCount();
void SleepMilliseconds(std::uint32_t ms);

enum class TWaitResult { wrSignaled, wrTimeout };

// An event that lets exactly one waiter through per SetEvent and then resets itself.
class TAutoResetEvent {
public:
  explicit TAutoResetEvent(bool initiallySignaled = false) : signaled_(initiallySignaled) {}
  TAutoResetEvent(const TAutoResetEvent&) = delete;
  TAutoResetEvent& operator=(const TAutoResetEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Waits on the active clock; a signal that ends the wait is consumed.
  TWaitResult WaitFor(std::uint32_t timeoutMs);

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signaled_;
};

// The main thread: the one that runs the user interface and the synchronised calls. By default the
// thread that initialised the program.
bool IsMainThread();
// Makes the calling thread the main thread.
void SetMainThread();

// Runs `step` on the main thread and returns when it has run; a failure inside it is raised again
// in the caller. On the main thread the step runs at once.
void Synchronize(const std::function<void()>& step);
// Runs the calls that other threads had queued for the main thread when it was called, in their
// order. Returns whether any ran; does nothing off the main thread.
bool CheckSynchronize();
// Waits for the main-thread queue instead of polling it. On the main thread: runs the calls queued
// by now; when there were none, waits until another thread queues one or timeoutMs have passed
// (INFINITE: no limit) and runs what came. Elsewhere: waits until the main thread has run a queued
// call or the time is up. Returns whether a call ran. The time is real time, whatever clock is
// active: it bounds a wait for other threads, not a play.
bool WaitForSynchronize(std::uint32_t timeoutMs);
// Called (from the queuing thread) whenever a call is queued, so that an event loop can wake up and
// pump; none by default. The form layer installs its own.
void SetSynchronizeWakeup(std::function<void()> wakeup);

// Priorities are kept as values: a desktop user cannot raise thread priorities on Linux, and the
// painters only ever pass them through.
enum TThreadPriority : std::uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A thread with a start gate. It is always made suspended (a body must not start before the derived
// object is complete); Resume (or Start) lets its body run once.
// Terminate only asks: the body looks at Terminated. After the body, the termination step runs
// OnTerminate on the main thread. A thread with FreeOnTerminate deletes itself in its own thread
// once that step is done. Otherwise its owner deletes it, and the body runs the derived object's
// code: a derived class whose thread may still run asks it to end and calls WaitFor in its own
// destructor, before its members go. Reaching this base's destructor with the body still running
// is a fault of the owner and ends the program with a message, instead of running the body on a
// half-destroyed object.
class TThread {
public:
  TThread() = default;
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts the body when it has not started yet; later calls do nothing.
  void Resume();
  void Start() { Resume(); }
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // True until the body has been started.
  bool Suspended() const { return !started_.load(); }
  // True once the body and the termination step are done.
  bool Finished() const { return finished_.load(); }
  // Blocks until the body and the termination step have ended; not for a thread that frees
  // itself. On the main thread the queued synchronised calls run meanwhile, so that a body (or its
  // OnTerminate) waiting in Synchronize cannot hold the wait up for ever.
  void WaitFor();

  TThreadPriority Priority() const { return priority_.load(); }
  void SetPriority(TThreadPriority priority) { priority_.store(priority); }

  bool FreeOnTerminate = false;
  // Runs on the main thread after the body, with this thread as argument.
  std::function<void(TThread*)> OnTerminate;

  // The failure that escaped the body, if any; the thread keeps it and raises it nowhere.
  std::exception_ptr FatalException() const { return fatal_; }

  // Threads started here whose body or self-deletion has not finished yet.
  static int RunningCount();

protected:
  virtual void Execute() = 0;
  // The termination step; calls OnTerminate through Synchronize.
  virtual void DoTerminate();
  void Synchronize(const std::function<void()>& step) { ::Synchronize(step); }

private:
  void Run();

  std::thread thread_;
  std::mutex startMutex_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<TThreadPriority> priority_{tpNormal};
  std::exception_ptr fatal_;
};

// A list of pointers behind a recursive lock: the thread that holds it may lock it again.
template <class T>
class TThreadList {
public:
  std::vector<T*>& LockList() {
    mutex_.lock();
    return items_;
  }
  void UnlockList() { mutex_.unlock(); }

  void Add(T* item) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    items_.push_back(item);
  }
  void Remove(T* item) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (*it == item) {
        items_.erase(it);
        return;
      }
    }
  }
  std::size_t Count() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return items_.size();
  }

private:
  std::recursive_mutex mutex_;
  std::vector<T*> items_;
};

// Holds a TThreadList locked for one scope.
template <class T>
class TThreadListLock {
public:
  explicit TThreadListLock(TThreadList<T>& list) : list_(list), items_(list.LockList()) {}
  ~TThreadListLock() { list_.UnlockList(); }
  TThreadListLock(const TThreadListLock&) = delete;
  TThreadListLock& operator=(const TThreadListLock&) = delete;
  std::vector<T*>& Items() { return items_; }

private:
  TThreadList<T>& list_;
  std::vector<T*>& items_;
};
