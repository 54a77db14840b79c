/*
 * Plays a GIF image's frames onto a canvas, either on the painter's own thread or to the end on
 * the caller's thread through PaintOnCallerThread. PlayBody walks the frames, reads each frame's
 * loop and graphic-control extensions, waits out the frame delay, and paints straight onto the
 * canvas or through buffers when a frame's disposal needs the old picture back. On the threaded
 * path every touch of the image, its frames or the canvas is passed to the owner's thread, and
 * each such call first checks that the play has not been stopped or detached. PainterFinished
 * unlinks a painter from the image's painter list, its ActivePainter slot and the caller's
 * reference. A process-wide hook lets plays on the caller's thread keep that thread's messages
 * flowing.
 */
#include "gif/gif_painter.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "gdi/exceptions.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

namespace {

// Guards g_pump, the hook installed by SetPainterMessagePump and read from any painter.
std::mutex g_pumpMutex;
TPainterMessagePump g_pump;

// One round of the caller's message handling; false when the program is quitting.
bool PumpPendingMessages() {
  // The hook is copied under the mutex and called outside it, so a hook that installs a new hook
  // does not deadlock.
  TPainterMessagePump pump;
  {
    std::lock_guard<std::mutex> guard(g_pumpMutex);
    pump = g_pump;
  }
  // Without a hook, CheckSynchronize runs the calls other threads have queued for this thread.
  if (pump) return pump();
  CheckSynchronize();
  return true;
}

// Copies with a plain source copy whatever copy mode the target canvas was left in.
void CopyPlain(TCanvas& target, const TRect& targetRect, TCanvas& source, const TRect& sourceRect) {
  const TCopyMode saved = target.CopyMode;
  target.CopyMode = cmSrcCopy;
  target.CopyRect(targetRect, source, sourceRect);
  target.CopyMode = saved;
}

// Narrows to int by saturating: 3e9 becomes 2147483647, so a huge delay stays a huge wait and does
// not wrap negative.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

void SetPainterMessagePump(TPainterMessagePump pump) {
  std::lock_guard<std::mutex> guard(g_pumpMutex);
  g_pump = std::move(pump);
}

TGIFPainter::TGIFPainter(TGIFImage* image, TGIFDrawOptions options, const TRect& rect, TCanvas* canvas)
    : PaintImage(image), PaintCanvas(canvas), PaintRect(rect), PaintOptions(options) {
  // A threaded painter is freed by its own thread once PainterFinished has run on the owner's.
  FreeOnTerminate = true;
  // Runs the unlinking when the thread ends, before FreeOnTerminate frees the painter.
  OnTerminate = [this](TThread*) { PainterFinished(); };
  PlaybackSpeed = image ? image->PlaybackSpeed : 100;
  if (!image) return;

  const int frameCount = image->FrameList().ItemCount();
  // The wake event exists only for threaded multi-frame animations at a speed of at least 0; any
  // other painter's waits cannot be cut short by StopPainting or DetachImage.
  if (HasAny(options, DrawThreaded) && HasAny(options, DrawAnimated) && frameCount > 1 && PlaybackSpeed >= 0)
    WakeEvent = std::make_unique<TAutoResetEvent>(false);

  // Scans every frame's control extensions once. Buffers are made only when some frame restores
  // the background or the previous picture, or when the first frame wipes.
  bool restoresBackground = HasAny(options, DrawWipeAtFirstFrame);
  bool restoresPrevious = false;
  for (int i = 0; i < frameCount; ++i) {
    TGIFExtensionList& extensions = image->FrameList().FrameAt(i)->FrameExtensions();
    for (int e = 0; e < extensions.ItemCount(); ++e)
      if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extensions.ExtensionAt(e))) {
        restoresBackground = restoresBackground || control->DisposalMethod() == TGIFDisposal::ToBackground;
        restoresPrevious = restoresPrevious || control->DisposalMethod() == TGIFDisposal::ToPrevious;
      }
  }
  const int width = std::max(0, rect.Width()), height = std::max(0, rect.Height());
  const TRect full = Rect(0, 0, width, height);
  // Without a live canvas handle the buffers start as blank bitmaps instead of a copy of the
  // canvas.
  const bool canCopy = canvas && canvas->HandleAllocated();
  const TColor background = BackgroundColor();
  auto makeBuffer = [&](bool copyCanvas) {
    auto buffer = std::make_unique<TBitmap>(width, height, pf24bit);
    buffer->Canvas().Brush.Color = background;
    if (copyCanvas && canCopy) CopyPlain(buffer->Canvas(), full, *canvas, rect);
    return buffer;
  };
  // The snapshot keeps the canvas as it was, so that transparent areas restored to the background
  // show the picture behind the image rather than a flat fill.
  if (restoresBackground && HasAny(options, DrawTransparent)) CanvasSnapshot = makeBuffer(true);
  if (restoresBackground || restoresPrevious) {
    RestoreBuffer = makeBuffer(true);
    PreviousFrameBuffer = makeBuffer(false);
  }
}

TGIFPainter::TGIFPainter(TGIFImage* image, TGIFDrawOptions options, const TRect& rect, TCanvas* canvas,
                         TGIFPainter** reference)
    : TGIFPainter(image, options, rect, canvas) {
  // The caller's pointer is set at once and cleared by PainterFinished or DetachImage, so it is
  // never left naming a freed painter.
  PainterReference = reference;
  if (reference) *reference = this;
}

TGIFPainter::~TGIFPainter() {
  // After PainterFinished has run, for instance from OnTerminate or PaintOnCallerThread, the
  // destructor has nothing left to undo.
  if (finishedCleanup_) return;
  try {
    PainterFinished();
  } catch (...) {
    // Nothing leaves a destructor.
  }
}

bool TGIFPainter::Threaded() const { return HasAny(PaintOptions, DrawThreaded); }

void TGIFPainter::StartPainting() {
  // A painter that is not threaded has no thread to resume; its play runs through
  // PaintOnCallerThread.
  if (Threaded()) Resume();
}

// Terminate marks the stop. A threaded painter is also woken from its frame wait, lowered to
// normal priority and resumed if suspended, so that its thread reaches the check and ends.
void TGIFPainter::StopPainting() {
  Terminate();
  if (!Threaded()) return;
  if (WakeEvent) WakeEvent->SetEvent();
  SetPriority(tpNormal);
  if (Suspended()) Resume();
}

bool TGIFPainter::PlayGone() const { return Terminated() || PaintImage == nullptr; }

void TGIFPainter::OnOwnerThread(const std::function<void()>& step) {
  if (Threaded())
    ::Synchronize(step);
  else
    step();
}

void TGIFPainter::CallSynchronized(const std::function<void()>& step) {
  if (Terminated()) return;
  // A call queued for the owner's thread may run after a stop or after the image let go: it looks
  // again before it touches anything.
  OnOwnerThread([&] {
    if (!PlayGone()) step();
  });
}

void TGIFPainter::FirePainterEvent(const TNotifyEvent& handler) {
  if (!handler) return;
  PendingHandler = handler;
  // The handler is kept in a member so the owner's thread can call it through CallPendingHandler;
  // it is cleared afterwards even when the handler throws.
  try {
    CallSynchronized([this] { CallPendingHandler(); });
  } catch (...) {
    PendingHandler = nullptr;
    throw;
  }
  PendingHandler = nullptr;
}

void TGIFPainter::CallPendingHandler() {
  if (PendingHandler) PendingHandler(this);
}

TGIFSubImage* TGIFPainter::ActiveFrameIfReady() {
  if (!PaintImage) return nullptr;
  // ActiveFrame is -1 after a play and may be moved by handlers, so it is range-checked, and an
  // empty frame counts as not ready.
  const int index = ActiveFrame.load();
  if (index < 0 || index >= PaintImage->FrameList().ItemCount()) return nullptr;
  TGIFSubImage* frame = PaintImage->FrameList().FrameAt(index);
  return frame->IsEmpty() ? nullptr : frame;
}

bool TGIFPainter::CanvasGone() const {
  if (!PaintCanvas || !PaintCanvas->HandleAllocated()) return true;
  // With DrawCheckCanvas, a canvas counts as gone once it draws onto a different target than the
  // CanvasDC recorded when the play began.
  return HasAny(PaintOptions, DrawCheckCanvas) && PaintCanvas->Target() != CanvasDC;
}

TColor TGIFPainter::BackgroundColor() const {
  if (!PaintImage) return clWindow;
  // Priority: an explicit backdrop colour, then the screen background from the global colour
  // table, then clWindow.
  if (PaintImage->BackdropColor != clNone) return PaintImage->BackdropColor;
  if (PaintImage->GlobalColorTable().ColorCount() > 0) return PaintImage->ScreenBackgroundColor();
  return clWindow;
}

void TGIFPainter::DrawActiveFrame(TCanvas& target, const TRect& rect) {
  TGIFSubImage* frame = ActiveFrameIfReady();
  if (!frame) return;
  // Palettes need no selecting or realising: the surfaces are true colour.
  frame->DrawFrame(target, rect, HasAny(PaintOptions, DrawTiled), HasAny(PaintOptions, DrawTransparent));
}

void TGIFPainter::PaintFrameDirect() {
  // A lost canvas ends the play only with DrawCheckCanvas; otherwise the frame is skipped.
  if (CanvasGone()) {
    if (HasAny(PaintOptions, DrawCheckCanvas)) Terminate();
    return;
  }
  PaintCanvas->Lock();
  try {
    DrawActiveFrame(*PaintCanvas, PaintRect);
  } catch (...) {
    PaintCanvas->Unlock();
    throw;
  }
  PaintCanvas->Unlock();
  // Set only after a frame has been painted; DrawImageAnimated waits for it before it shows the
  // screen bitmap.
  PaintStarted = true;
}

void TGIFPainter::PaintFrameBuffered() {
  if (CanvasGone()) {
    if (HasAny(PaintOptions, DrawCheckCanvas)) Terminate();
    return;
  }
  // RestoreBuffer holds the picture the canvas should show between frames; every case below either
  // draws into it or restores from it.
  if (!RestoreBuffer || !ActiveFrameIfReady()) return;
  const bool wipe = HasAny(PaintOptions, DrawWipeAtFirstFrame) && ActiveFrame.load() == 0;
  const TRect full = Rect(0, 0, RestoreBuffer->Width(), RestoreBuffer->Height());
  TCanvas& restore = RestoreBuffer->Canvas();

  PaintCanvas->Lock();
  try {
    switch (FrameDisposal) {
      case TGIFDisposal::None:
      case TGIFDisposal::Keep:
      case TGIFDisposal::ToBackground:
        if (wipe) RestoreFrameArea();
        DrawActiveFrame(restore, full);
        CopyPlain(*PaintCanvas, PaintRect, restore, full);
        // After a copy to the canvas, the frame's area in the buffer goes back to the background,
        // ready for the next frame.
        if (FrameDisposal == TGIFDisposal::ToBackground) RestoreFrameArea();
        break;
      case TGIFDisposal::ToPrevious:
        if (PreviousDisposal == TGIFDisposal::None || PreviousDisposal == TGIFDisposal::Keep) {
          // The canvas shows what RestoreBuffer holds; the frame goes onto the canvas only, so the
          // buffer keeps the picture from before it. A wipe must show on the canvas as well.
          if (wipe) {
            RestoreFrameArea();
            CopyPlain(*PaintCanvas, PaintRect, restore, full);
          }
          DrawActiveFrame(*PaintCanvas, PaintRect);
        } else if (RestoresFrameArea(PreviousDisposal)) {
          // The canvas still shows the previous frame: build this one on a copy of the picture
          // that is to return after it.
          if (wipe) RestoreFrameArea();
          // The previous frame's area was already restored in RestoreBuffer, so the copy starts
          // from the picture this frame leaves behind.
          CopyPlain(PreviousFrameBuffer->Canvas(), full, restore, full);
          DrawActiveFrame(PreviousFrameBuffer->Canvas(), full);
          CopyPlain(*PaintCanvas, PaintRect, PreviousFrameBuffer->Canvas(), full);
        }
        break;
      default:
        // Disposal methods 4 to 7 are undefined: such a frame is not shown.
        break;
    }
  } catch (...) {
    PaintCanvas->Unlock();
    throw;
  }
  PaintCanvas->Unlock();
  PaintStarted = true;
}

void TGIFPainter::RestoreFrameArea() {
  TGIFSubImage* frame = ActiveFrameIfReady();
  if (!RestoreBuffer || !frame) return;
  TCanvas& buffer = RestoreBuffer->Canvas();
  // Restoring to the background takes the canvas snapshot when transparency is on and a snapshot
  // exists, and otherwise fills with the buffer's brush colour.
  const bool fromSnapshot = HasAny(PaintOptions, DrawTransparent) && CanvasSnapshot;
  auto restore = [&](const TRect& area) {
    if (fromSnapshot)
      CopyPlain(buffer, area, CanvasSnapshot->Canvas(), area);
    else
      buffer.FillRect(area);
  };
  const int width = RestoreBuffer->Width(), height = RestoreBuffer->Height();
  if (!HasAny(PaintOptions, DrawTiled)) {
    restore(frame->ScaleFrameRect(Rect(0, 0, width, height)));
    return;
  }
  // Each tile goes back where the tiled drawing put it in the buffer.
  const int stepX = std::max(1, PaintImage->Width()), stepY = std::max(1, PaintImage->Height());
  for (int x = frame->FrameLeft(); x < width; x += stepX)
    for (int y = frame->FrameTop(); y < height; y += stepY)
      restore(Rect(x, y, x + frame->FrameWidth(), y + frame->FrameHeight()));
}

void TGIFPainter::DetachImage() {
  // The image is still whole here, and so is a reference that lives inside it.
  if (PainterReference && *PainterReference == this) *PainterReference = nullptr;
  PainterReference = nullptr;
  if (HoldsActiveSlot && PaintImage && PaintImage->ActivePainter() == this)
    PaintImage->SetActivePainter(nullptr);
  HoldsActiveSlot = false;
  PaintImage = nullptr;
  // The play stops at its next check, and a threaded wait is woken so that the check comes
  // promptly.
  Terminate();
  if (WakeEvent) WakeEvent->SetEvent();
}

void TGIFPainter::PainterFinished() {
  // Set first, so a destructor that runs after this returns at once.
  finishedCleanup_ = true;
  if (TGIFImage* image = PaintImage) {
    TThreadList<TGIFPainter>& list = image->PainterList();
    {
      // The reference and the ActivePainter slot are cleared under the list lock, which
      // StopActivePainter and DrawImageAnimated also take to read them.
      TThreadListLock<TGIFPainter> lock(list);
      if (PainterReference && *PainterReference == this) *PainterReference = nullptr;
      if (HoldsActiveSlot && image->ActivePainter() == this) image->SetActivePainter(nullptr);
    }
    list.Remove(this);
    PaintImage = nullptr;
  }
  RestoreBuffer.reset();
  PreviousFrameBuffer.reset();
  CanvasSnapshot.reset();
  WakeEvent.reset();
}

void TGIFPainter::WaitPumping(std::int64_t wait) {
  // Sleeps in short slices and keeps the caller's messages flowing in between.
  if (wait < 1) wait = 1;
  while (wait > 0 && !Terminated()) {
    const std::int64_t before = GetTickCount();
    SleepMilliseconds(static_cast<std::uint32_t>(std::min<std::int64_t>(wait, 100)));
    wait -= GetTickCount() - before;
    if (!PumpPendingMessages()) Terminate();
  }
}

void TGIFPainter::WaitBeforeFrame(int delay, std::int64_t& startTime, std::int64_t& lastWait) {
  const bool threaded = Threaded();
  if (delay <= 0) {
    // With no delay, the frame follows at once after a yield of the time slice.
    SleepMilliseconds(0);
    return;
  }
  // Rendering belongs to the owner's thread, where the frames' caches live; the time it takes
  // still counts as time spent.
  OnOwnerThread([this] {
    if (PlayGone()) return;
    if (TGIFSubImage* frame = ActiveFrameIfReady()) frame->RenderBitmap();
  });
  const std::int64_t now = GetTickCount();
  std::int64_t wait;  // milliseconds; negative: no wait, or without limit (see below)
  bool unlimited = false;
  if (PlaybackSpeed > 0) {
    // Time spent since the last frame beyond the previous wait; half of it is taken off the delay.
    // A due time of 100 ms at PlaybackSpeed 200 gives MulDiv(100, 100, 200) = 50 ms.
    const std::int64_t elapsed = now - startTime - lastWait;
    const std::int64_t due = static_cast<std::int64_t>(delay) * DelayUnitMilliseconds - elapsed / 2;
    wait = MulDiv(ClampToInt(due), 100, PlaybackSpeed);
    lastWait = wait;
  } else if (threaded) {
    unlimited = true;
    wait = -1;
  } else {
    wait = static_cast<std::int64_t>(MaximumFrameDelay) * DelayUnitMilliseconds;
  }
  startTime = now;

  if (!threaded) {
    WaitPumping(wait);
    return;
  }
  // A negative speed plays without waits; speed 0 stands until the painter is stopped.
  if (!(wait > 0 || PlaybackSpeed == 0)) return;
  const std::uint32_t timeout =
      unlimited ? INFINITE : static_cast<std::uint32_t>(std::min<std::int64_t>(wait, INFINITE - 1));
  bool woken = false;
  if (WakeEvent) {
    woken = WakeEvent->WaitFor(timeout) == TWaitResult::wrSignaled;
  } else {
    // Without an event nothing can cut the wait short but a stop: sleep in slices and look.
    std::int64_t left = unlimited ? std::numeric_limits<std::int64_t>::max() : wait;
    while (left > 0 && !Terminated()) {
      const std::int64_t before = GetTickCount();
      SleepMilliseconds(static_cast<std::uint32_t>(std::min<std::int64_t>(left, 100)));
      // Each slice counts for at least 1 ms, so the loop ends even if the tick count does not
      // move.
      left -= std::max<std::int64_t>(1, GetTickCount() - before);
    }
  }
  // After an early wake the timing starts afresh, so the time spent waiting is not subtracted from
  // the next delay.
  if (woken) {
    lastWait = 0;
    startTime = GetTickCount();
  }
}

void TGIFPainter::PlayBody() {
  const bool threaded = Threaded();
  const bool animated = HasAny(PaintOptions, DrawAnimated);
  const bool repeat = HasAny(PaintOptions, DrawRepeat);
  const bool forever = HasAny(PaintOptions, DrawRepeatForever);

  OnOwnerThread([this] {
    // The canvas target is recorded on the owner's thread as the reference that CanvasGone
    // compares against.
    if (HasAny(PaintOptions, DrawCheckCanvas) && PaintCanvas) CanvasDC = PaintCanvas->Target();
  });
  ActiveFrame = 0;
  FirePainterEvent(PaintBeginHandler);
  PaintStarted = false;

  int loopCount = 1;
  int loopPoint = 0;
  bool loopSeen = false;
  // A threaded play shows its first frame without a wait; a caller's-thread play waits at least
  // once, pumping messages.
  int delay = threaded ? 0 : 1;
  // Keep lets a first frame with ToPrevious disposal draw straight onto the canvas.
  PreviousDisposal = TGIFDisposal::Keep;
  std::int64_t startTime = GetTickCount();
  std::int64_t lastWait = 0;

  // One pass unless a loop extension sets a count. For a count of 3 the passes leave 2, 1 and then
  // 0 behind, so the frames play three times; a count of -1 never decreases.
  while ((loopCount != 0 || forever) && !Terminated()) {
    ActiveFrame = loopPoint;
    if (PaintStarted) FirePainterEvent(LoopRestartHandler);

    while (!Terminated()) {
      bool ready = false;
      OnOwnerThread([&] { ready = !PlayGone() && ActiveFrameIfReady() != nullptr; });
      if (!ready) break;

      WaitBeforeFrame(delay, startTime, lastWait);
      if (Terminated()) break;
      FirePainterEvent(FramePaintHandler);
      if (Terminated()) break;

      // The handler may have moved the play; the frame is looked up again.
      bool found = false;
      OnOwnerThread([&] {
        TGIFSubImage* frame = PlayGone() ? nullptr : ActiveFrameIfReady();
        if (!frame) return;
        found = true;
        FrameDisposal = TGIFDisposal::Keep;
        TGIFExtensionList& extensions = frame->FrameExtensions();
        for (int e = 0; e < extensions.ItemCount(); ++e) {
          TGIFExtension* extension = extensions.ExtensionAt(e);
          // Only the first loop extension seen counts; later passes start from the frame that
          // carried it.
          if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension)) {
            if (loopSeen) continue;
            loopSeen = true;
            loopCount = loop->LoopCount;
            // A threaded play with count 0 or DrawRepeatForever loops until stopped. A
            // caller's-thread play treats count 0 as a last pass unless DrawRepeatForever is set.
            if (threaded && (loop->LoopCount == 0 || forever)) loopCount = -1;
            loopPoint = ActiveFrame.load();
          } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension)) {
            FrameDisposal = control->DisposalMethod();
          }
        }
      });
      // A frame that vanished or was emptied during the handler ends the pass.
      if (!found) break;

      if (RestoreBuffer)
        CallSynchronized([this] { PaintFrameBuffered(); });
      else
        CallSynchronized([this] { PaintFrameDirect(); });
      if (Terminated()) break;
      PreviousDisposal = FrameDisposal;

      OnOwnerThread([&] {
        delay = DefaultFrameDelay;
        TGIFSubImage* frame = PlayGone() ? nullptr : ActiveFrameIfReady();
        if (frame && frame->ControlExtension() && frame->ControlExtension()->FrameDelay() > 0) {
          // Delays below MinimumFrameDelay are raised to it; on the caller's thread they are also
          // capped at MaximumFrameDelay, so a single frame cannot block the thread too long.
          delay = std::max<int>(frame->ControlExtension()->FrameDelay(), MinimumFrameDelay);
          if (!threaded) delay = std::min(delay, MaximumFrameDelay);
        }
      });

      const int shown = ActiveFrame.load();
      FirePainterEvent(FramePaintedHandler);
      // The painted handler may have chosen the next frame itself; the play steps on only when the
      // handler left ActiveFrame where it was.
      if (ActiveFrame.load() == shown) ActiveFrame = shown + 1;
      // A play that does not animate shows one frame and stops.
      if (!animated) break;
    }
    if (loopCount > 0) --loopCount;
    if (!(animated && repeat)) break;
  }

  // -1 makes ActiveFrameIfReady return null, so calls still queued for the owner's thread paint
  // nothing.
  ActiveFrame = -1;
  FirePainterEvent(PaintFinishHandler);
}

void TGIFPainter::Execute() {
  try {
    PlayBody();
  } catch (const Exception&) {
    Terminate();
    PendingError = std::current_exception();
  }
}

bool TGIFPainter::PaintOnCallerThread() {
  std::exception_ptr failure;
  try {
    Execute();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) failure = PendingError;
  // Read before PainterFinished clears PaintImage: null means DetachImage ran during the play
  // because the image was being freed.
  const bool imageAlive = PaintImage != nullptr;
  PainterFinished();
  // The painter deletes itself here, so the caller must not touch it after this call returns or
  // throws.
  delete this;
  // A failure after the image was freed under the play has nobody left to care; its caller must
  // not run into the freed image on the way out.
  if (failure && imageAlive) std::rethrow_exception(failure);
  return imageAlive;
}
