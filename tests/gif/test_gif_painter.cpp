// The animation painter on a clock of its own: waits, loops, handlers, disposal buffers, stopping,
// and images freed under a running play; plus the platform pieces it runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/clipboard.h"
#include "gdi/picture.h"
#include "gdi/threading.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "gif/gif_support.h"
#include "painter_testutil.h"

using namespace paintertest;

namespace {

// Base flags for most plays: animated and repeating; tests add DrawThreaded, DrawRepeatForever and
// others on top.
constexpr TGIFDrawOptions Play = DrawAnimated | DrawRepeat;

// The painter's handlers write their events to the clock's log, so that waits and frames interleave
// in the order they happened.
struct TRecorder {
  // Keeps the clock by reference so that every event is also marked in the clock's log beside its
  // sleeps and waits.
  explicit TRecorder(TManualClock& c) : clock(c) {}
  TManualClock& clock;
  std::vector<std::string> events;
  // Cleared for good by the first handler call made off the main thread.
  bool allOnMainThread = true;

  // Replaces all five paint handlers of the image. Paint and painted events carry the painter's
  // current frame, as in "painted 1", the text that TimeBetween and Count look for. A handler set
  // after Attach overrides the recorded one.
  void Attach(TGIFImage& image) {
    auto record = [this](const char* what, bool withFrame) {
      return [this, what, withFrame](TPersistent* sender) {
        auto* painter = dynamic_cast<TGIFPainter*>(sender);
        allOnMainThread = allOnMainThread && IsMainThread();
        std::string text = what;
        if (withFrame) text += " " + std::to_string(painter->ActiveFrame.load());
        events.push_back(text);
        clock.Mark(text);
      };
    };
    image.PaintBeginHandler = record("begin", false);
    image.FramePaintHandler = record("paint", true);
    image.FramePaintedHandler = record("painted", true);
    image.LoopRestartHandler = record("restart", false);
    image.PaintFinishHandler = record("finish", false);
  }
  // Counts exact matches only, so "paint 1" never counts "painted 1".
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(events.begin(), events.end(), what));
  }
};

// A 24-bit bitmap filled with clGray; the disposal cases read untouched pixels as RGB(128, 128,
// 128).
std::unique_ptr<TBitmap> GrayCanvas(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas().Brush.Color = clGray;
  bitmap->Canvas().FillRect(Rect(0, 0, width, height));
  return bitmap;
}

// Plays on the caller's thread, or starts a thread and pumps until the painter has left.
void PlayToEnd(TGIFImage& image, TCanvas& canvas, TGIFDrawOptions flags, const TRect& rect) {
  // No reference pointer is passed. With DrawThreaded the painter comes back unstarted and must be
  // started; without it the whole play runs inside CreatePainter, which then returns null.
  TGIFPainter* painter = image.CreatePainter(nullptr, &canvas, flags, rect);
  if (HasAny(flags, DrawThreaded)) {
    ASSERT_NE(painter, nullptr);
    painter->StartPainting();
    // The play is over once the painter has taken itself off the image's list; the thread wait
    // after that makes sure no painter thread is still running when the caller reads its results.
    ASSERT_TRUE(PumpUntil([&] { return image.PainterList().Count() == 0; }));
    ASSERT_TRUE(WaitForPainterThreads());
  } else {
    EXPECT_EQ(painter, nullptr);
  }
}

// The milliseconds the painter slept or waited between two log markers.
std::int64_t TimeBetween(const std::vector<std::string>& log, const std::string& from, const std::string& to) {
  // Starts counting after the first entry equal to from, or from the start of the log when from is
  // empty. It adds the number after each "sleep " or "wait " prefix until the first entry equal to
  // to; "wait inf" adds nothing. For example, begin, sleep 100, wait 20, paint 0 gives 120 from
  // begin to paint 0. It returns -1 when from and to do not appear in that order.
  std::int64_t total = 0;
  bool inside = from.empty();
  for (const std::string& entry : log) {
    if (!inside) {
      inside = entry == from;
      continue;
    }
    if (entry == to) return total;
    // rfind at position 0 is a starts-with test; the number follows the six-character prefix.
    if (entry.rfind("sleep ", 0) == 0) total += std::stoll(entry.substr(6));
    if (entry.rfind("wait ", 0) == 0 && entry != "wait inf") total += std::stoll(entry.substr(5));
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Waits

struct WaitCase {
  const char* name;
  bool threaded;
  int delay;      // of frame 0; -1: no graphic control extension
  // A percentage, per the table: 200 halves the wait.
  int speed;
  std::int64_t before0;  // time waited before frame 0
  std::int64_t before1;  // time waited before frame 1
};

class PainterWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PainterWaits, FollowTheDelayFormula) {
  const WaitCase& c = GetParam();
  TManualClock clock;
  TScopedClock scoped(clock);
  // The second frame has a fixed 10-unit delay, so before1 shows the first frame's delay after
  // speed and limits. With no loop extension, only one pass is played.
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = c.delay}, {.fill = 2, .delay = 10}}, 4, 4));
  image->PlaybackSpeed = c.speed;
  TRecorder recorder(clock);
  recorder.Attach(*image);
  auto canvas = GrayCanvas(4, 4);
  PlayToEnd(*image, canvas->Canvas(), Play | (c.threaded ? DrawThreaded : DrawNone), Rect(0, 0, 4, 4));

  const auto log = clock.Log();
  EXPECT_EQ(TimeBetween(log, "begin", "paint 0"), c.before0);
  EXPECT_EQ(TimeBetween(log, "painted 0", "paint 1"), c.before1);
  EXPECT_EQ(recorder.Count("painted 1"), 1);
  if (!c.threaded) {
    // Without a thread the wait is cut into slices of at most 100 ms.
    for (const std::string& entry : log) {
      if (entry.rfind("sleep ", 0) == 0) {
        EXPECT_LE(std::stoi(entry.substr(6)), 100) << entry;
      }
    }
  }
}

// Times are in ms at 12 ms per unit. Speed 200 halves 120 to 60. A negative speed on a thread
// gives no wait, while on the caller's thread a speed of 0 or below gives the 1000-unit cap of
// 12000 ms, before frame 0 as well. Otherwise the caller's thread waits one unit, 12 ms (6 at
// speed 200), before frame 0, where a thread starts at once.
INSTANTIATE_TEST_SUITE_P(
    Table, PainterWaits,
    ::testing::Values(
        // A delay of 1 unit is raised to 3 units (36 ms); none means 10 units (120 ms).
        WaitCase{"Threaded_Delay1", true, 1, 100, 0, 36},
        WaitCase{"Threaded_NoDelay", true, -1, 100, 0, 120},
        WaitCase{"Threaded_Delay0", true, 0, 100, 0, 120},
        // A thread keeps a long delay; the caller's thread caps it at 1000 units.
        WaitCase{"Threaded_Delay5000", true, 5000, 100, 0, 60000},
        WaitCase{"Threaded_Speed200", true, 10, 200, 0, 60},
        WaitCase{"Threaded_SpeedNegative", true, 10, -1, 0, 0},
        WaitCase{"Caller_Delay1", false, 1, 100, 12, 36},
        WaitCase{"Caller_NoDelay", false, -1, 100, 12, 120},
        WaitCase{"Caller_Delay5000", false, 5000, 100, 12, 12000},
        WaitCase{"Caller_Speed200", false, 10, 200, 6, 60},
        WaitCase{"Caller_Speed0", false, 10, 0, 12000, 12000},
        WaitCase{"Caller_SpeedNegative", false, 10, -1, 12000, 12000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PainterWaitsTest, HalfOfTheTimeSpentIsTakenOffTheNextWait) {
  for (bool threaded : {true, false}) {
    TManualClock clock;
    TScopedClock scoped(clock);
    std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 10}, {.fill = 2, .delay = 10}, {.fill = 3}}, 4, 4));
    TRecorder recorder(clock);
    recorder.Attach(*image);
    // Drawing frame 0 takes 20 ms, frame 1 takes 300 ms: more than its whole delay.
    image->FramePaintedHandler = [&](TPersistent* sender) {
      const int frame = dynamic_cast<TGIFPainter*>(sender)->ActiveFrame;
      clock.Mark("painted " + std::to_string(frame));
      clock.Advance(frame == 0 ? 20 : 300);
    };
    auto canvas = GrayCanvas(4, 4);
    PlayToEnd(*image, canvas->Canvas(), Play | (threaded ? DrawThreaded : DrawNone), Rect(0, 0, 4, 4));
    const auto log = clock.Log();
    // 120 ms of delay less half of the 20 ms spent drawing frame 0 leaves 110 ms.
    EXPECT_EQ(TimeBetween(log, "painted 0", "paint 1"), 110) << threaded;
    // 120 - 300 / 2 is negative: a thread does not wait at all, the caller's thread 1 ms.
    EXPECT_EQ(TimeBetween(log, "painted 1", "paint 2"), threaded ? 0 : 1) << threaded;
  }
}

TEST(PainterWaitsTest, SpeedZeroWithAThreadStandsStillUntilStopped) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 10}, {.fill = 2, .delay = 10}}, 4, 4));
  image->PlaybackSpeed = 0;
  TRecorder recorder(clock);
  recorder.Attach(*image);
  auto canvas = GrayCanvas(4, 4);
  TGIFPainter* painter = image->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4));
  ASSERT_NE(painter, nullptr);
  painter->StartPainting();
  // At speed 0 a thread waits without limit after the first frame; the manual clock reports when
  // it is in that state.
  ASSERT_TRUE(PumpUntil([&] { return clock.WaitingWithoutLimit(); }));
  EXPECT_EQ(recorder.Count("painted 0"), 1);
  EXPECT_EQ(recorder.Count("paint 1"), 0);

  // Real time is used, because the manual clock would not show how long the stop blocked; stopping
  // has to wake the unlimited wait.
  const auto started = std::chrono::steady_clock::now();
  image->StopAllPainters();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(image->PainterList().Count(), 0u);
  // The wake from stopping does not move the play on to frame 1.
  EXPECT_EQ(recorder.Count("paint 1"), 0);
  EXPECT_TRUE(WaitForPainterThreads());
}

// ---------------------------------------------------------------------------------------------
// Loops and handlers

struct LoopCase {
  const char* name;
  int loopCount;  // -1: no looping extension
  bool threaded;
  bool forever;
  int passes;     // -1: endless (stopped by the test after 5 passes)
};

class PainterLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(PainterLoops, PlayAsManyPassesAsTheLoopSays) {
  const LoopCase& c = GetParam();
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(
      BuildImage({{.delay = 5, .loopCount = c.loopCount}, {.fill = 2, .delay = 5}}, 4, 4));
  TRecorder recorder(clock);
  recorder.Attach(*image);
  int passes = 0;
  // Counts a pass each time frame 1, the last frame, is painted (the short-circuit increments only
  // then). In endless cases the fifth pass stops the play, and the assertion reports any play that
  // goes past five passes.
  image->FramePaintedHandler = [&](TPersistent* sender) {
    auto* painter = dynamic_cast<TGIFPainter*>(sender);
    if (painter->ActiveFrame == 1 && ++passes == 5 && c.passes < 0) painter->StopPainting();
    ASSERT_LE(passes, 5) << "the play does not end";
  };
  TGIFDrawOptions flags = Play | (c.threaded ? DrawThreaded : DrawNone) | (c.forever ? DrawRepeatForever : DrawNone);
  auto canvas = GrayCanvas(4, 4);
  PlayToEnd(*image, canvas->Canvas(), flags, Rect(0, 0, 4, 4));
  EXPECT_EQ(passes, c.passes < 0 ? 5 : c.passes);
  // Each pass after the first begins with one loop restart.
  EXPECT_EQ(recorder.Count("restart"), (c.passes < 0 ? 5 : c.passes) - 1);
}

// Per the table: no loop extension plays once, and a count of 3 plays three passes. A count of 0
// is endless on a thread but plays once on the caller's thread. DrawRepeatForever makes the play
// endless even where a count of 3 is given.
INSTANTIATE_TEST_SUITE_P(
    Table, PainterLoops,
    ::testing::Values(LoopCase{"NoLoop_Threaded", -1, true, false, 1},
                      LoopCase{"NoLoop_Caller", -1, false, false, 1},
                      LoopCase{"Three_Threaded", 3, true, false, 3},
                      LoopCase{"Three_Caller", 3, false, false, 3},
                      LoopCase{"Zero_Threaded_Endless", 0, true, false, -1},
                      LoopCase{"Zero_Caller_Once", 0, false, false, 1},
                      LoopCase{"Forever_Threaded", -1, true, true, -1},
                      LoopCase{"Forever_Caller", 3, false, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PainterHandlers, RunInTheirOrderOnTheOwnersThread) {
  for (bool threaded : {true, false}) {
    TManualClock clock;
    TScopedClock scoped(clock);
    // A loop count of 2 gives two passes with one restart between them, and the expected event
    // order is the same with and without a thread; the recorder also checks that every handler ran
    // on the main thread.
    std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5, .loopCount = 2}, {.fill = 2, .delay = 5}}, 4, 4));
    TRecorder recorder(clock);
    recorder.Attach(*image);
    auto canvas = GrayCanvas(4, 4);
    PlayToEnd(*image, canvas->Canvas(), Play | (threaded ? DrawThreaded : DrawNone), Rect(0, 0, 4, 4));
    const std::vector<std::string> expected = {"begin",   "paint 0",   "painted 0", "paint 1",
                                               "painted 1", "restart", "paint 0",   "painted 0",
                                               "paint 1", "painted 1", "finish"};
    EXPECT_EQ(recorder.events, expected) << threaded;
    EXPECT_TRUE(recorder.allOnMainThread);
  }
}

TEST(PainterHandlers, FramePaintedCanSendThePlayBackToTheFirstFrame) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5}, {.fill = 2, .delay = 5}, {.fill = 3, .delay = 5}}, 4, 4));
  std::vector<int> shown;
  bool jumped = false;
  // The jump is made only once, so the second visit to frame 1 runs on to frame 2 and the play
  // ends. Per the expected list, frame 0 is the next frame shown after the jump.
  image->FramePaintedHandler = [&](TPersistent* sender) {
    auto* painter = dynamic_cast<TGIFPainter*>(sender);
    shown.push_back(painter->ActiveFrame);
    if (painter->ActiveFrame == 1 && !jumped) {
      jumped = true;
      painter->ActiveFrame = 0;
    }
  };
  auto canvas = GrayCanvas(4, 4);
  PlayToEnd(*image, canvas->Canvas(), Play, Rect(0, 0, 4, 4));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1, 2}));
}

TEST(PainterHandlers, AFailureReachesTheCallerOnlyWithoutAThread) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5}, {.fill = 2, .delay = 5}}, 4, 4));
  // Every painted frame throws, so no play gets past its first frame.
  image->FramePaintedHandler = [](TPersistent*) { RaiseGIFError("handler failed"); };
  auto canvas = GrayCanvas(4, 4);
  // Without a thread the exception leaves CreatePainter itself, and afterwards the painter has
  // still left the list and the image has no active painter.
  try {
    image->CreatePainter(nullptr, &canvas->Canvas(), Play, Rect(0, 0, 4, 4));
    ADD_FAILURE() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "handler failed");
  }
  EXPECT_EQ(image->PainterList().Count(), 0u);
  EXPECT_EQ(image->ActivePainter(), nullptr);

  // A thread drops it and finishes cleanly.
  PlayToEnd(*image, canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4));
  EXPECT_EQ(image->PainterList().Count(), 0u);
}

TEST(PainterHandlers, AQuittingMessagePumpEndsAPlayOnTheCallersThread) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 50}, {.fill = 2, .delay = 5}}, 4, 4));
  TRecorder recorder(clock);
  recorder.Attach(*image);
  int pumps = 0;
  // The pump is process-wide and answers false on its third call, which ends the play. Frame 0's
  // 50-unit delay is waited in slices with pump calls between them, so the play never reaches
  // frame 1 even with DrawRepeatForever. The pump is removed again after the play.
  SetPainterMessagePump([&] { return ++pumps < 3; });
  auto canvas = GrayCanvas(4, 4);
  PlayToEnd(*image, canvas->Canvas(), Play | DrawRepeatForever, Rect(0, 0, 4, 4));
  SetPainterMessagePump(nullptr);
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(recorder.Count("painted 0"), 1);
  EXPECT_EQ(recorder.Count("paint 1"), 0);
}

// ---------------------------------------------------------------------------------------------
// Creation, buffers and disposal

TEST(PainterCreation, RefusesEmptyImagesAndRectanglesAndPlaysSingleFramesOnce) {
  std::unique_ptr<TGIFImage> empty(new TGIFImage());
  auto canvas = GrayCanvas(4, 4);
  // A non-null value that is never dereferenced; it shows that CreatePainter writes null into the
  // reference when it refuses.
  TGIFPainter* reference = reinterpret_cast<TGIFPainter*>(1);
  EXPECT_EQ(empty->CreatePainter(&reference, &canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4)), nullptr);
  EXPECT_EQ(reference, nullptr);

  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5}, {.fill = 2}}, 4, 4));
  // Zero width, right edge left of the left edge, and zero height: each rectangle is refused.
  for (TRect r : {Rect(0, 0, 0, 4), Rect(2, 0, 1, 4), Rect(0, 3, 4, 3)})
    EXPECT_EQ(image->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawThreaded, r), nullptr);
  EXPECT_EQ(image->PainterList().Count(), 0u);

  // One frame: no thread, no animation, the frame is drawn at once.
  std::unique_ptr<TGIFImage> single(BuildImage({{.fill = 1}}, 4, 4));
  EXPECT_EQ(single->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4)), nullptr);
  // Fill 1 reads as red on the canvas, as in the disposal table.
  EXPECT_EQ(canvas->GetPixelRGB(1, 1), RGB(255, 0, 0));
  // No thread was started for the single frame.
  EXPECT_EQ(TThread::RunningCount(), 0);
}

TEST(PainterCreation, MakesBuffersOnlyForDisposalsThatNeedThem) {
  // Per the cases, disposal 2 (restore to background) and 3 (restore to previous) get a restore
  // buffer and a previous-frame buffer. A canvas snapshot comes only with disposal 2 under
  // DrawTransparent, or with DrawWipeAtFirstFrame, which also brings the buffers for disposal 1.
  // Disposals 0 and 1 alone get none.
  struct Case {
    int disposal;
    TGIFDrawOptions extra;
    bool restore, snapshot;
  } cases[] = {{0, DrawTransparent, false, false}, {1, DrawTransparent, false, false},
               {2, DrawTransparent, true, true},   {2, DrawNone, true, false},
               {3, DrawTransparent, true, false},  {1, DrawWipeAtFirstFrame | DrawTransparent, true, true}};
  for (const Case& c : cases) {
    std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5}, {.fill = 2, .delay = 5, .disposal = c.disposal}}, 4, 4));
    auto canvas = GrayCanvas(8, 8);
    TGIFPainter* reference = nullptr;
    TGIFPainter* painter =
        image->CreatePainter(&reference, &canvas->Canvas(), Play | DrawThreaded | c.extra, Rect(1, 1, 7, 6));
    ASSERT_NE(painter, nullptr);
    // The reference is filled with the new painter, and stopping clears it again.
    EXPECT_EQ(reference, painter);
    EXPECT_EQ(painter->RestoreBuffer != nullptr, c.restore) << c.disposal;
    EXPECT_EQ(painter->PreviousFrameBuffer != nullptr, c.restore) << c.disposal;
    EXPECT_EQ(painter->CanvasSnapshot != nullptr, c.snapshot) << c.disposal;
    if (painter->RestoreBuffer) {
      EXPECT_EQ(painter->RestoreBuffer->Width(), 6);
      EXPECT_EQ(painter->RestoreBuffer->Height(), 5);
    }
    EXPECT_NE(painter->WakeEvent, nullptr);
    // Never started: stopping lets it run out and leave.
    image->StopAllPainters();
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(image->PainterList().Count(), 0u);
    EXPECT_TRUE(WaitForPainterThreads());
  }
}

struct DisposalCase {
  const char* name;
  std::vector<TFrameSpec> frames;
  TGIFDrawOptions extra;
  TColor backdrop;
  // The colour of pixel (1, 1) and (6, 6) after each frame.
  std::vector<std::pair<COLORREF, COLORREF>> after;
  int screen = 8;  // the logical screen is screen x screen; the canvas is always 8 x 8
};

class PainterDisposal : public ::testing::TestWithParam<DisposalCase> {};

TEST_P(PainterDisposal, LeavesWhatTheDisposalMethodsSay) {
  const DisposalCase& c = GetParam();
  for (bool threaded : {false, true}) {
    TManualClock clock;
    TScopedClock scoped(clock);
    std::unique_ptr<TGIFImage> image(BuildImage(c.frames, c.screen, c.screen));
    image->BackdropColor = c.backdrop;
    auto canvas = GrayCanvas(8, 8);
    std::vector<std::pair<COLORREF, COLORREF>> seen;
    // Records pixels (1, 1) and (6, 6) after each frame; the same list is expected from both the
    // caller's-thread run and the threaded run.
    image->FramePaintedHandler = [&](TPersistent*) {
      seen.emplace_back(canvas->GetPixelRGB(1, 1), canvas->GetPixelRGB(6, 6));
    };
    // Without DrawRepeat each frame is seen once.
    PlayToEnd(*image, canvas->Canvas(), DrawAnimated | c.extra | (threaded ? DrawThreaded : DrawNone), Rect(0, 0, 8, 8));
    EXPECT_EQ(seen, c.after) << threaded;
  }
}

// GrayCanvas's clGray reads back as (128, 128, 128).
constexpr COLORREF Gray = RGB(128, 128, 128), Red = RGB(255, 0, 0), Lime = RGB(0, 255, 0),
                   Blue = RGB(0, 0, 255), White = RGB(255, 255, 255);

// Keep: red stays at (1, 1) while lime is added at (6, 6). With disposal 2 under DrawTransparent,
// (1, 1) goes back to the canvas gray; without it, to the blue backdrop. In Previous, white covers
// the canvas, and the red and lime frames each go back to white. Tiled: on a 4 × 4 screen, (6, 6)
// is at (2, 2) of its tile, so it is red after frame 0, then blue again, because the 2 × 2 lime
// frame does not cover it.
INSTANTIATE_TEST_SUITE_P(
    Table, PainterDisposal,
    ::testing::Values(
        // Kept frames pile up.
        DisposalCase{"Keep",
                     {{.width = 4, .height = 4, .fill = 1, .delay = 5},
                      {.left = 4, .top = 4, .fill = 2, .delay = 5}},
                     DrawTransparent, clNone, {{Red, Gray}, {Red, Lime}}},
        // Restore to background: what lay under the animation, or the backdrop colour.
        DisposalCase{"BackgroundFromSnapshot",
                     {{.fill = 1, .delay = 5, .disposal = 2}, {.left = 4, .top = 4, .fill = 2, .delay = 5}},
                     DrawTransparent, clBlue, {{Red, Gray}, {Gray, Lime}}},
        DisposalCase{"BackgroundColour",
                     {{.fill = 1, .delay = 5, .disposal = 2}, {.left = 4, .top = 4, .fill = 2, .delay = 5}},
                     DrawNone, clBlue, {{Red, Gray}, {Blue, Lime}}},
        // Restore to previous, after a kept frame and after a restored one.
        DisposalCase{"Previous",
                     {{.width = 8, .height = 8, .fill = 4, .delay = 5},
                      {.fill = 1, .delay = 5, .disposal = 3},
                      {.left = 4, .top = 4, .fill = 2, .delay = 5, .disposal = 3},
                      {.left = 6, .top = 6, .width = 2, .height = 2, .fill = 3, .delay = 5}},
                     DrawTransparent, clNone, {{White, White}, {Red, White}, {White, Lime}, {White, Blue}}},
        // An undefined disposal method is not shown.
        DisposalCase{"Undefined",
                     {{.width = 8, .height = 8, .fill = 4, .delay = 5, .disposal = 3},
                      {.fill = 1, .delay = 5, .disposal = 5}},
                     DrawTransparent, clNone, {{White, White}, {White, White}}},
        // Transparent pixels let the canvas show through.
        DisposalCase{"Transparent",
                     {{.width = 8, .height = 8, .fill = 1, .delay = 5, .disposal = 2, .transparent = 1},
                      {.left = 4, .top = 4, .fill = 2, .delay = 5}},
                     DrawTransparent, clNone, {{Gray, Gray}, {Gray, Lime}}},
        // A tiled play restores every tile it drew.
        DisposalCase{"Tiled",
                     {{.fill = 1, .delay = 5, .disposal = 2}, {.width = 2, .height = 2, .fill = 2, .delay = 5}},
                     DrawTiled, clBlue, {{Red, Red}, {Lime, Blue}}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Stopping and freeing

TEST(PainterStopping, StopsAnEndlessThreadedPlayWithinBoundedTime) {
  TManualClock clock;
  TScopedClock scoped(clock);
  // Loop count 0 on a thread plays without end, and 500 units per frame keep the painter mostly in
  // its waits.
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 500, .loopCount = 0}, {.fill = 2, .delay = 500}}, 4, 4));
  TRecorder recorder(clock);
  recorder.Attach(*image);
  auto canvas = GrayCanvas(4, 4);
  TGIFPainter* painter = image->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4));
  ASSERT_NE(painter, nullptr);
  painter->StartPainting();
  ASSERT_TRUE(PumpUntil([&] { return recorder.Count("painted 1") >= 3; }));
  const auto started = std::chrono::steady_clock::now();
  image->StopAllPainters();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(image->PainterList().Count(), 0u);
  // Taken right after the stop. Once the threads are gone and CheckSynchronize has run every
  // pending main-thread call, the count must not have grown, so no frame is painted after the
  // stop.
  const int painted = recorder.Count("painted 0") + recorder.Count("painted 1");
  EXPECT_TRUE(WaitForPainterThreads());
  CheckSynchronize();
  EXPECT_EQ(recorder.Count("painted 0") + recorder.Count("painted 1"), painted);
}

TEST(PainterStopping, FreeingTheImageWhileAThreadPlaysLeavesNothingBehind) {
  for (int round = 0; round < 20; ++round) {
    TManualClock clock;
    TScopedClock scoped(clock);
    // A raw pointer, since the image is deleted by hand in the middle of the play.
    TGIFImage* image = BuildImage({{.delay = 5, .loopCount = 0}, {.fill = 2, .delay = 5, .disposal = 2}}, 4, 4);
    int painted = 0;
    image->FramePaintedHandler = [&](TPersistent*) { ++painted; };
    auto canvas = GrayCanvas(4, 4);
    TGIFPainter* painter = image->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawThreaded, Rect(0, 0, 4, 4));
    ASSERT_NE(painter, nullptr);
    painter->StartPainting();
    // Free it at a different point of the play each round, also before the first frame.
    ASSERT_TRUE(PumpUntil([&] { return painted >= round % 4; }));
    delete image;
    EXPECT_TRUE(WaitForPainterThreads());
  }
}

TEST(PainterStopping, FreeingTheImageFromTheMessagePumpEndsACallerThreadPlay) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TGIFImage* image = BuildImage({{.delay = 50, .disposal = 3}, {.fill = 2, .delay = 5}}, 4, 4);
  int painted = 0;
  image->FramePaintedHandler = [&](TPersistent*) { ++painted; };
  // Runs during frame 0's sliced wait: after the first frame is painted it deletes the image and
  // clears the pointer, so later pump calls leave it alone.
  SetPainterMessagePump([&] {
    if (image && painted == 1) {
      delete image;
      image = nullptr;
    }
    return true;
  });
  auto canvas = GrayCanvas(4, 4);
  // target keeps the pointer for the call, since the pump sets image to null during it.
  TGIFImage* target = image;
  // Although it repeats forever, a play on the caller's thread ends once its image is gone, and
  // CreatePainter returns null.
  EXPECT_EQ(target->CreatePainter(nullptr, &canvas->Canvas(), Play | DrawRepeatForever, Rect(0, 0, 4, 4)), nullptr);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(painted, 1);

  // The drawing path tells its caller that the image is gone.
  painted = 0;
  // painted is reset, so the still-installed pump frees this second image after its first frame
  // too, and DrawImageAnimated returns false.
  image = BuildImage({{.delay = 50}, {.fill = 2, .delay = 5}}, 4, 4);
  image->FramePaintedHandler = [&](TPersistent*) { ++painted; };
  image->DrawFlags = DrawAnimated | DrawRepeat | DrawRepeatForever | DrawOnTarget;
  EXPECT_FALSE(DrawImageAnimated(*image, canvas->Canvas(), Rect(0, 0, 4, 4)));
  EXPECT_EQ(image, nullptr);
  SetPainterMessagePump(nullptr);
}

TEST(PainterStopping, ACanvasThatGoesAwayEndsACheckedPlay) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5}, {.fill = 2, .delay = 5}, {.fill = 3, .delay = 5}}, 4, 4));
  auto canvas = GrayCanvas(4, 4);
  // surface draws on the bitmap's canvas. Detaching it in the first painted handler takes the
  // canvas away under the play, and with DrawCheckCanvas the play stops after that frame.
  TCanvas surface(canvas.get());
  int painted = 0;
  image->FramePaintedHandler = [&](TPersistent*) {
    if (++painted == 1) surface.Detach();
  };
  PlayToEnd(*image, surface, Play | DrawCheckCanvas, Rect(0, 0, 4, 4));
  EXPECT_EQ(painted, 1);
}

// ---------------------------------------------------------------------------------------------
// The image's drawing

TEST(PainterDrawing, AnAnimatedImageStartsOneThreadedPainterPerCanvasAndRectangle) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5, .loopCount = 0}, {.fill = 2, .delay = 5}}, 4, 4));
  auto canvas = GrayCanvas(8, 8);
  // Returns true and leaves a threaded painter running.
  ASSERT_TRUE(DrawImageAnimated(*image, canvas->Canvas(), Rect(0, 0, 8, 8)));
  TGIFPainter* first = image->ActivePainter();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Threaded());
  // The first frame went through the screen bitmap onto the canvas, stretched.
  EXPECT_EQ(canvas->GetPixelRGB(7, 7), RGB(255, 0, 0));
  // The same canvas and rectangle reuse the running painter rather than starting a second one.
  ASSERT_TRUE(DrawImageAnimated(*image, canvas->Canvas(), Rect(0, 0, 8, 8)));
  EXPECT_EQ(image->ActivePainter(), first);
  EXPECT_EQ(image->PainterList().Count(), 1u);

  image->StopActivePainter();
  EXPECT_EQ(image->ActivePainter(), nullptr);
  EXPECT_EQ(image->PainterList().Count(), 0u);
  // Stopping the active painter also frees the image's screen bitmap.
  EXPECT_EQ(image->ScreenBitmap(), nullptr);
  EXPECT_TRUE(WaitForPainterThreads());
}

TEST(PainterDrawing, DrawingThroughTheGraphicStartsThePainter) {
  TManualClock clock;
  TScopedClock scoped(clock);
  std::unique_ptr<TGIFImage> image(BuildImage({{.delay = 5, .loopCount = 0}, {.fill = 2, .delay = 5}}, 4, 4));
  auto canvas = GrayCanvas(4, 4);
  image->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_NE(image->ActivePainter(), nullptr);
  // A second Draw with the same canvas and rectangle keeps the single painter.
  image->Draw(canvas->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(image->PainterList().Count(), 1u);
  // Freeing the image while its painter plays must leave no thread running.
  image.reset();
  EXPECT_TRUE(WaitForPainterThreads());
}

// ---------------------------------------------------------------------------------------------
// Clipboard, form data and the picture registry

TEST(GIFClipboard, CarriesTheGIFBesideAPlainBitmap) {
  // The clipboard is shared, so it is cleared before and after.
  Clipboard().Clear();
  std::unique_ptr<TGIFImage> image(BuildImage({{.width = 6, .height = 3, .fill = 1, .delay = 5},
                                               {.left = 2, .top = 1, .width = 2, .height = 2, .fill = 2}},
                                              6, 3));
  TClipboardFormat format = 0;
  std::vector<std::uint8_t> data;
  HPALETTE palette = 0;
  // Gives back CF_BITMAP with data holding a bitmap stream and puts the GIF stream under
  // GIFClipboardFormat; a returned palette handle is the caller's to delete.
  image->SaveToClipboard(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);
  ASSERT_TRUE(Clipboard().HasFormat(GIFClipboardFormat));
  if (palette) DeleteObject(palette);

  TMemoryStream direct;
  image->SaveToStream(direct);
  EXPECT_EQ(*Clipboard().Bytes(GIFClipboardFormat), direct.Bytes());

  // The bitmap is the logical screen with the first frame.
  TBitmap bitmap;
  TMemoryStream bitmapStream;
  bitmapStream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  bitmapStream.SetPosition(0);
  bitmap.LoadFromStream(bitmapStream);
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(bitmap.GetPixelRGB(5, 2), RGB(255, 0, 0));

  // Taken back from the clipboard's own data.
  TGIFImage back;
  // Null data with the GIF format reads the clipboard's own bytes; frame 1 holds colour index 2 at
  // (1, 1), its fill.
  back.LoadFromClipboard(GIFClipboardFormat, nullptr, 0);
  ASSERT_EQ(back.FrameList().ItemCount(), 2);
  EXPECT_EQ(back.FrameList().FrameAt(1)->PixelAt(1, 1), 2);

  TGIFImage fromBitmap;
  // CF_BITMAP data becomes one frame of the bitmap's size.
  fromBitmap.LoadFromClipboard(CF_BITMAP, &data, 0);
  ASSERT_EQ(fromBitmap.FrameList().ItemCount(), 1);
  EXPECT_EQ(fromBitmap.Width(), 6);

  try {
    fromBitmap.LoadFromClipboard(CF_PALETTE, &data, 0);
    ADD_FAILURE() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported clipboard format");
  }
  Clipboard().Clear();
}

TEST(GIFClipboard, ARefusingClipboardFailsAndAnEmptyImageGivesNothing) {
  Clipboard().Clear();
  TClipboardFormat format = 0;
  std::vector<std::uint8_t> data;
  HPALETTE palette = 0;
  TGIFImage empty;
  // An empty image leaves format at 0 and puts nothing on the clipboard.
  empty.SaveToClipboard(format, data, palette);
  EXPECT_EQ(format, 0u);
  EXPECT_TRUE(Clipboard().Formats().empty());

  std::unique_ptr<TGIFImage> image(BuildImage({{.fill = 1}}, 4, 4));
  // With every format refused, the store throws and leaves the palette and data outputs untouched.
  Clipboard().Accepts = [](TClipboardFormat, std::size_t) { return false; };
  try {
    image->SaveToClipboard(format, data, palette);
    ADD_FAILURE() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Failed to store GIF on clipboard");
  }
  EXPECT_EQ(palette, 0u);
  EXPECT_TRUE(data.empty());
  // Reset, since the clipboard is shared by the whole run.
  Clipboard().Accepts = nullptr;
}

TEST(GIFFormData, IsTheGIFStream) {
  std::unique_ptr<TGIFImage> image(BuildImage({{.fill = 1, .delay = 5}, {.fill = 2}}, 4, 4));
  TMemoryStream form, plain;
  // Form data is the same byte stream that SaveToStream writes.
  image->WriteFormData(form);
  image->SaveToStream(plain);
  EXPECT_EQ(form.Bytes(), plain.Bytes());
}

TEST(GIFRegistry, KnowsTheExtensionAndTheClipboardFormatUntilShutDown) {
  ASSERT_NE(GIFClipboardFormat, 0u);
  EXPECT_EQ(ClipboardFormatName(GIFClipboardFormat), "GIF Image");
  // Registering the name in another case gives back the same format id.
  EXPECT_EQ(RegisterClipboardFormat("gif image"), GIFClipboardFormat);
  // Both ".gif" and "GIF" find the entry, so lookup takes the extension with or without the dot
  // and in either case.
  auto entry = TPicture::FindFileFormat(".gif");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->Description, "GIF Image");
  EXPECT_EQ(entry->Create()->ClassName(), "TGIFImage");
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(GIFClipboardFormat));

  // Shut-down removes the file format and the clipboard format from the picture registry.
  GIFCodecShutDown();
  EXPECT_FALSE(TPicture::FindFileFormat("GIF").has_value());
  EXPECT_FALSE(TPicture::SupportsClipboardFormat(GIFClipboardFormat));
  // The extension registries come back on their next use.
  EXPECT_NE(ClassOfLabel(ExtGraphicControl), nullptr);
  // Start-up puts the registration back as it was at the start of this check.
  GIFCodecStartUp();
  EXPECT_TRUE(TPicture::FindFileFormat("GIF").has_value());
}

// ---------------------------------------------------------------------------------------------
// The platform pieces

TEST(PainterPlatform, AnAutoResetEventLetsOneWaiterThroughPerSignal) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TAutoResetEvent event;
  // A timed-out wait advances the manual clock by the full 40 ms, to 1040.
  EXPECT_EQ(event.WaitFor(40), TWaitResult::wrTimeout);
  EXPECT_EQ(clock.Milliseconds(), 1040);
  event.SetEvent();
  EXPECT_EQ(event.WaitFor(40), TWaitResult::wrSignaled);
  // The one waiter consumed the signal, so the next zero wait times out.
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  event.SetEvent();
  // ResetEvent drops a signal that no one has waited for.
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);

  // A waiter without limit is let through by a signal from another thread.
  std::thread signaller([&] {
    // Real time: the sleep lets the main thread enter its unlimited wait first, and a signal sent
    // earlier would still be kept, as shown above.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    event.SetEvent();
  });
  EXPECT_EQ(event.WaitFor(INFINITE), TWaitResult::wrSignaled);
  signaller.join();
}

// The thread body records that it ran, signals started, then makes two Synchronize calls. One
// records whether the step ran on the main thread. The other throws there, and the exception comes
// back through Synchronize into the thread, where its text is kept.
class TProbeThread : public TThread {
public:
  TProbeThread(std::atomic<bool>* destroyed, TAutoResetEvent* started) : destroyed_(destroyed), started_(started) {}
  // Marks destruction, so the test sees FreeOnTerminate delete the thread.
  ~TProbeThread() override { *destroyed_ = true; }
  // Atomic because the test thread reads it while the body may write it.
  std::atomic<bool> ran{false};
  bool stepOnMain = false;

protected:
  void Execute() override {
    ran = true;
    started_->SetEvent();
    Synchronize([this] { stepOnMain = IsMainThread(); });
    try {
      Synchronize([] { throw EInvalidGraphic("from the main thread"); });
    } catch (const EInvalidGraphic& e) {
      failureText = e.what();
    }
  }

public:
  std::string failureText;

private:
  std::atomic<bool>* destroyed_;
  TAutoResetEvent* started_;
};

TEST(PainterPlatform, AThreadWaitsAtItsGateAndRunsSynchronisedStepsOnTheMainThread) {
  std::atomic<bool> destroyed{false};
  TAutoResetEvent started;
  auto* thread = new TProbeThread(&destroyed, &started);
  // The thread frees itself when it ends, so the OnTerminate handler copies what it needs from the
  // probe.
  thread->FreeOnTerminate = true;
  bool terminateOnMain = false;
  std::string failure;
  bool stepOnMain = false;
  // Runs on the main thread before the thread object is freed, copying out the results.
  thread->OnTerminate = [&](TThread* t) {
    auto* probe = static_cast<TProbeThread*>(t);
    terminateOnMain = IsMainThread();
    failure = probe->failureText;
    stepOnMain = probe->stepOnMain;
  };
  // A body that ran at its gate would end this wait at once.
  EXPECT_EQ(started.WaitFor(50), TWaitResult::wrTimeout);
  EXPECT_FALSE(thread->ran);
  // The thread is created suspended and waits at its gate until Resume.
  EXPECT_TRUE(thread->Suspended());
  thread->Resume();
  EXPECT_EQ(started.WaitFor(10000), TWaitResult::wrSignaled);
  // Pumping runs the synchronised steps and OnTerminate on the main thread; the destructor's flag
  // ends the wait.
  ASSERT_TRUE(PumpUntil([&] { return destroyed.load(); }));
  EXPECT_TRUE(terminateOnMain);
  EXPECT_TRUE(stepOnMain);
  EXPECT_EQ(failure, "from the main thread");
  EXPECT_TRUE(WaitForPainterThreads());
}
