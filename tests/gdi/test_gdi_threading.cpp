// The thread layer's waits: an owner's WaitFor on the main thread runs the calls its thread queued,
// a derived thread waits for its body before its members go, and the main-thread queue can be
// waited on instead of polled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gdi/threading.h"

namespace {

// A thread whose body works on its own members until it is asked to end, calling the main thread
// on the way; its destructor keeps the contract: ask, then wait.
class TCountingThread : public TThread {
public:
  ~TCountingThread() override {
    Terminate();
    WaitFor();
  }
  TAutoResetEvent running;
  std::vector<int> steps;  // written by the body, read after the wait
  std::atomic<int> onMain{0};

protected:
  void Execute() override {
    running.SetEvent();
    while (!Terminated()) {
      steps.push_back(static_cast<int>(steps.size()));
      Synchronize([this] {
        if (IsMainThread()) ++onMain;
      });
    }
  }
};

// A thread whose body waits in Synchronize for the main thread before it can end.
class TSyncAtEndThread : public TThread {
public:
  ~TSyncAtEndThread() override { WaitFor(); }
  TAutoResetEvent entered;
  bool stepRan = false;

protected:
  void Execute() override {
    entered.SetEvent();
    Synchronize([this] { stepRan = IsMainThread(); });
  }
};

}  // namespace

TEST(ThreadWaits, WaitForOnTheMainThreadRunsTheCallsTheBodyAndItsTerminationStepQueue) {
  ASSERT_TRUE(IsMainThread());
  auto thread = std::make_unique<TSyncAtEndThread>();
  bool terminatedOnMain = false;
  thread->OnTerminate = [&](TThread*) { terminatedOnMain = IsMainThread(); };
  thread->Resume();
  ASSERT_EQ(thread->entered.WaitFor(10000), TWaitResult::wrSignaled);
  // Nobody pumps here: the wait itself must run the body's call and the OnTerminate call, or it
  // never returns.
  thread->WaitFor();
  EXPECT_TRUE(thread->Finished());
  EXPECT_TRUE(thread->stepRan);
  EXPECT_TRUE(terminatedOnMain);
  thread.reset();
  EXPECT_EQ(TThread::RunningCount(), 0);
}

TEST(ThreadWaits, ADerivedThreadEndsItsBodyBeforeItsMembersGo) {
  for (int round = 0; round < 20; ++round) {
    auto thread = std::make_unique<TCountingThread>();
    thread->Resume();
    ASSERT_EQ(thread->running.WaitFor(10000), TWaitResult::wrSignaled);
    // Freed on the main thread while the body is between, or inside, its synchronised calls.
    thread.reset();
  }
  EXPECT_EQ(TThread::RunningCount(), 0);
}

TEST(ThreadWaits, ANeverStartedThreadIsFreedWithoutWaiting) {
  auto thread = std::make_unique<TCountingThread>();
  EXPECT_TRUE(thread->Suspended());
  thread.reset();
  EXPECT_EQ(TThread::RunningCount(), 0);
}

namespace {

// Breaks the contract: is freed while its body still runs. The body waits on events outside the
// object, so that only the contract check is under test.
class TCarelessThread : public TThread {
public:
  TCarelessThread(TAutoResetEvent& running, TAutoResetEvent& release) : running_(running), release_(release) {}

protected:
  void Execute() override {
    running_.SetEvent();
    release_.WaitFor(INFINITE);
  }

private:
  TAutoResetEvent& running_;
  TAutoResetEvent& release_;
};

void FreeWhileRunning() {
  static TAutoResetEvent running, release;
  auto* thread = new TCarelessThread(running, release);
  thread->Resume();
  running.WaitFor(INFINITE);
  delete thread;
}

}  // namespace

TEST(ThreadWaitsDeathTest, FreeingAThreadWhoseBodyStillRunsEndsTheProgramWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(FreeWhileRunning(), "must wait for it");
}

TEST(ThreadWaits, TheMainThreadWaitsForAQueuedCallInsteadOfPolling) {
  ASSERT_TRUE(IsMainThread());
  // Nothing queued: the wait ends at its limit with nothing run.
  EXPECT_FALSE(WaitForSynchronize(10));

  std::atomic<bool> ran{false};
  std::thread caller([&] { Synchronize([&] { ran = IsMainThread(); }); });
  // The call arrives while the main thread waits, or before: either way it runs in here.
  const auto start = std::chrono::steady_clock::now();
  while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) WaitForSynchronize(INFINITE);
  caller.join();
  EXPECT_TRUE(ran);
}

TEST(ThreadWaits, AnotherThreadWaitsUntilTheMainThreadHasRunACall) {
  std::atomic<bool> woken{false};
  // Off the main thread nothing runs in the wait; with no call run it ends at its limit.
  bool idle = true;
  std::thread([&] { idle = WaitForSynchronize(5); }).join();
  EXPECT_FALSE(idle);

  std::thread waiter([&] { woken = WaitForSynchronize(10000); });
  // Calls keep coming until the waiter has seen one run (the first may run before it waits).
  std::atomic<bool> stop{false}, callerDone{false};
  std::thread caller([&] {
    while (!stop) Synchronize([] {});
    callerDone = true;
  });
  const auto start = std::chrono::steady_clock::now();
  while (!woken && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) WaitForSynchronize(10);
  stop = true;
  while (!callerDone) WaitForSynchronize(10);
  caller.join();
  waiter.join();
  EXPECT_TRUE(woken);
}
