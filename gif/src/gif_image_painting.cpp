// The image's side of its animation painters: making them, stopping them, and the animated path of
// the drawing.
#include <vector>

#include "gif/gif_image.h"
#include "gif/gif_painter.h"

namespace {

// A painter thread ends by running PainterFinished on the owner's thread, so every change the
// stopping and first-frame loops look for comes through the main-thread queue. The time limit of
// one wait only bounds a change that came just before the wait began.
constexpr std::uint32_t PainterWaitSliceMs = 20;

// Runs the calls painter threads queued for the owner's thread, waiting for the next one when
// none is there; elsewhere waits for the owner's thread to run one.
void LetPaintersFinish() { WaitForSynchronize(PainterWaitSliceMs); }

enum class TPainterOutcome { Threaded, Played, ImageGone };

// CreatePainter's work. With activeSlot the painter is the image's ActivePainter from its creation
// until it finishes (DrawImage's painter).
TPainterOutcome MakePainter(TGIFImage& image, TGIFPainter** reference, TCanvas* canvas,
                            TGIFDrawOptions flags, const TRect& rect, bool activeSlot,
                            TGIFPainter** made) {
  *made = nullptr;
  const int frameCount = image.FrameList().ItemCount();
  if (frameCount == 0 || canvas == nullptr || rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
    if (reference) *reference = nullptr;
    return TPainterOutcome::Played;
  }
  if (frameCount == 1) flags &= ~(DrawThreaded | DrawAnimated);

  TGIFPainter* painter = reference ? new TGIFPainter(&image, flags, rect, canvas, reference)
                                   : new TGIFPainter(&image, flags, rect, canvas);
  painter->PaintBeginHandler = image.PaintBeginHandler;
  painter->FramePaintHandler = image.FramePaintHandler;
  painter->FramePaintedHandler = image.FramePaintedHandler;
  painter->LoopRestartHandler = image.LoopRestartHandler;
  painter->PaintFinishHandler = image.PaintFinishHandler;
  image.PainterList().Add(painter);
  if (activeSlot) {
    painter->HoldsActiveSlot = true;
    image.SetActivePainter(painter);
  }

  if (HasAny(flags, DrawThreaded)) {
    painter->SetPriority(static_cast<TThreadPriority>(std::min<int>(image.PainterPriority, tpTimeCritical)));
    *made = painter;
    return TPainterOutcome::Threaded;
  }
  // The play runs here and now; the painter frees itself at its end.
  if (!painter->PaintOnCallerThread()) return TPainterOutcome::ImageGone;
  if (reference) *reference = nullptr;
  return TPainterOutcome::Played;
}

}  // namespace

TGIFPainter* TGIFImage::CreatePainter(TGIFPainter** reference, TCanvas* canvas, TGIFDrawOptions flags,
                                      const TRect& rect) {
  TGIFPainter* painter = nullptr;
  MakePainter(*this, reference, canvas, flags, rect, false, &painter);
  return painter;
}

void TGIFImage::StopActivePainter() {
  for (;;) {
    TThreadList<TGIFPainter>& list = PainterList();
    list.LockList();
    TGIFPainter* painter = ActivePainter();
    if (!painter) {
      list.UnlockList();
      break;
    }
    painter->StopPainting();
    const bool threaded = painter->Threaded();
    list.UnlockList();
    if (!threaded) break;
    // The painter clears ActivePainter when its thread ends, which it can only do once its queued
    // calls have run here.
    LetPaintersFinish();
  }
  DropScreenBitmap();
}

void TGIFImage::StopAllPainters() {
  try {
    for (;;) {
      TThreadList<TGIFPainter>& list = PainterList();
      std::vector<TGIFPainter*>& painters = list.LockList();
      if (painters.empty()) {
        list.UnlockList();
        break;
      }
      int threadedCount = 0;
      const std::vector<TGIFPainter*> snapshot = painters;
      for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        (*it)->StopPainting();
        if ((*it)->Threaded()) ++threadedCount;
      }
      list.UnlockList();
      // Painters on the caller's own thread leave the list when their play unwinds.
      if (threadedCount == 0) break;
      LetPaintersFinish();
    }
  } catch (...) {
    DropScreenBitmap();
    throw;
  }
  DropScreenBitmap();
}

bool DrawImageAnimated(TGIFImage& image, TCanvas& canvas, const TRect& rect) {
  const TGIFDrawOptions flags = image.DrawFlags;
  const bool onTarget = HasAny(flags, DrawOnTarget);
  if (image.ScreenBitmap() && !onTarget) {
    // An animation is already painting into the screen bitmap.
    image.DrawScreenBitmap(canvas, rect);
    return true;
  }

  TThreadList<TGIFPainter>& list = image.PainterList();
  list.LockList();
  bool locked = true;
  auto unlock = [&] {
    if (locked) list.UnlockList();
    locked = false;
  };
  try {
    if (TGIFPainter* active = image.ActivePainter();
        active && active->PaintCanvas == &canvas && active->PaintRect == rect) {
      unlock();
      return true;
    }
    image.StopActivePainter();

    TCanvas* target = &canvas;
    TRect targetRect = rect;
    if (!onTarget) {
      // The animation starts on what the canvas shows.
      TBitmap* screen = image.NewScreenBitmap();
      targetRect = Rect(0, 0, screen->Width(), screen->Height());
      TCanvas& screenCanvas = screen->Canvas();
      const TCopyMode saved = screenCanvas.CopyMode;
      screenCanvas.CopyMode = cmSrcCopy;
      screenCanvas.CopyRect(targetRect, canvas, rect);
      screenCanvas.CopyMode = saved;
      target = &screenCanvas;
    }

    if (!HasAny(flags, DrawThreaded)) {
      // A play on this thread runs to its end right here. The lock is let go first: the play
      // pumps the caller's messages, and whatever they do to the image must not find it held.
      unlock();
      TGIFPainter* unused = nullptr;
      if (MakePainter(image, nullptr, target, flags, targetRect, true, &unused) == TPainterOutcome::ImageGone)
        return false;
      // The play went into the screen bitmap; the canvas shows where it ended.
      if (!onTarget) image.DrawScreenBitmap(canvas, rect);
      return true;
    }

    TGIFPainter* painter = nullptr;
    MakePainter(image, nullptr, target, flags, targetRect, true, &painter);
    if (!painter) {
      unlock();
      return true;
    }
    painter->StartPainting();
    if (onTarget) {
      unlock();
      return true;
    }
    // Wait for the first frame in the screen bitmap; only the owner's thread can run the painter's
    // drawing, so elsewhere there is nothing to wait for.
    if (IsMainThread()) {
      for (;;) {
        TGIFPainter* active = image.ActivePainter();
        if (!active || active->Terminated() || active->PaintStarted) break;
        WaitForSynchronize(PainterWaitSliceMs);
      }
    }
    image.DrawScreenBitmap(canvas, rect);
    unlock();
  } catch (...) {
    unlock();
    throw;
  }
  return true;
}

void TGIFImage::DetachPainters() {
  TThreadListLock<TGIFPainter> lock(PainterList());
  // Only painters whose play is still unwinding on this thread can be left here; they must not
  // reach back into the image once it is gone.
  const std::vector<TGIFPainter*> painters = lock.Items();
  for (TGIFPainter* painter : painters) painter->DetachImage();
  lock.Items().clear();
}
