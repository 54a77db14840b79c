#pragma once
// The animation painter: plays a GIF image on a canvas inside a rectangle, frame after frame with
// the frames' delays, disposal methods and the loop extension, calling the image's painter handlers
// around each step. It runs as a thread of its own (DrawThreaded) and then draws, renders and calls
// handlers only on the owner's thread, or it runs at once on the thread that asked for the drawing.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/graphic.h"
#include "gdi/threading.h"
#include "gdi/types.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"

class TGIFImage;
class TGIFSubImage;

// Milliseconds per delay unit. 12, not the 10 of a hundredth of a second: animations play at the
// pace their authors saw in the browsers of the time.
inline constexpr int DelayUnitMilliseconds = 12;
inline constexpr int DefaultFrameDelay = 10;   // units, for a frame without a delay
inline constexpr int MinimumFrameDelay = 3;    // units
inline constexpr int MaximumFrameDelay = 1000; // units; the cap of a play on the caller's thread

// The non-threaded play keeps the caller's windows alive between frames through this pump. It
// returns false when the program is quitting (the quit stays pending for the caller's own loop),
// which ends the play. Without one installed, the main thread's synchronised calls are run.
using TPainterMessagePump = std::function<bool()>;
void SetPainterMessagePump(TPainterMessagePump pump);

// Also a TPersistent, so that the image's handlers (sender) receive the painter as their sender.
class TGIFPainter : public TThread, public TPersistent {
public:
  TGIFPainter(TGIFImage* image, TGIFDrawOptions options, const TRect& rect, TCanvas* canvas);
  // As above; the referenced variable is set to this painter now and cleared when it finishes,
  // if it still holds it.
  TGIFPainter(TGIFImage* image, TGIFDrawOptions options, const TRect& rect, TCanvas* canvas,
              TGIFPainter** reference);
  // Never throws; a kept failure is handed on by PaintOnCallerThread, not from here.
  ~TGIFPainter() override;
  std::string ClassName() const override { return "TGIFPainter"; }

  // Resumes the thread when DrawThreaded is set; otherwise nothing.
  void StartPainting();
  // Asks the play to end; a threaded painter is also woken from its wait and started when it never
  // was, so that it can finish and free itself.
  void StopPainting();

  // Runs the play on the calling thread and frees the painter (this object is gone afterwards).
  // A failure of the play is raised again here, once the painter is gone. Returns false when the
  // image was freed during the play, so that its caller no longer touches it.
  bool PaintOnCallerThread();

  // The image lets go of the painter: the image is being freed while the painter still holds it.
  void DetachImage();

  TGIFImage* PaintImage = nullptr;  // not owned; none once the painter has finished
  TCanvas* PaintCanvas = nullptr;   // not owned
  TRect PaintRect;
  TGIFDrawOptions PaintOptions = DrawNone;
  int PlaybackSpeed = 100;
  std::atomic<int> ActiveFrame{-1};
  TGIFDisposal FrameDisposal = TGIFDisposal::None;
  TGIFDisposal PreviousDisposal = TGIFDisposal::None;
  std::unique_ptr<TBitmap> RestoreBuffer;
  std::unique_ptr<TBitmap> PreviousFrameBuffer;
  std::unique_ptr<TBitmap> CanvasSnapshot;
  TBitmap* CanvasDC = nullptr;  // the canvas's surface when the play began (DrawCheckCanvas)
  std::atomic<bool> PaintStarted{false};
  TGIFPainter** PainterReference = nullptr;  // a caller's variable, not owned
  std::unique_ptr<TAutoResetEvent> WakeEvent;
  std::exception_ptr PendingError;
  TNotifyEvent PendingHandler;
  TNotifyEvent PaintBeginHandler, FramePaintHandler, FramePaintedHandler, LoopRestartHandler,
      PaintFinishHandler;

  // When set, the painter is its image's ActivePainter and clears that slot when it finishes.
  bool HoldsActiveSlot = false;

  bool Threaded() const;

  // The steps, each on the owner's thread for a threaded painter.
  void CallSynchronized(const std::function<void()>& step);
  void FirePainterEvent(const TNotifyEvent& handler);
  void CallPendingHandler();
  void PaintFrameDirect();
  void PaintFrameBuffered();
  void RestoreFrameArea();
  void PainterFinished();

protected:
  void Execute() override;

private:
  // Runs a step that reads or changes the image on the owner's thread, termination or not.
  void OnOwnerThread(const std::function<void()>& step);
  // The frame the play stands at when the image still exists, the index is in range and the
  // frame has pixels; none otherwise.
  TGIFSubImage* ActiveFrameIfReady();
  bool CanvasGone() const;
  void WaitBeforeFrame(int delay, std::int64_t& startTime, std::int64_t& lastWait);
  void WaitPumping(std::int64_t wait);
  TColor BackgroundColor() const;
  void DrawActiveFrame(TCanvas& target, const TRect& rect);
  void PlayBody();
  bool PlayGone() const;

  bool finishedCleanup_ = false;
};

// DrawImage's animated path, for an image of two or more frames drawn with DrawAnimated: paints the
// running animation's screen bitmap, or starts a painter for the canvas and rectangle. Returns false
// when the image was freed while its animation played on the caller's thread; the caller must then
// not touch the image again.
bool DrawImageAnimated(TGIFImage& image, TCanvas& canvas, const TRect& rect);
