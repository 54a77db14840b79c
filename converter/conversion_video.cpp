// The main window's probe, seek and message pump as the conversion run's frame source.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "conversion_video.h"
#include "main_form.h"
#include "session_state.h"
#include "video/av_probe.h"

namespace {

// The main window's own seek and pump, once the window has them; until then the same steps over
// its probe.
template <class W>
bool SeekOf(W& window, std::int64_t target) {
  // The window's own SeekVideoTo is used when it has one; the decision is made at compile time, so
  // only one branch is built for a given window type.
  if constexpr (requires { window.SeekVideoTo(target); }) {
    return window.SeekVideoTo(target);
  } else {
    TAVProbe& probe = *window.Probe;
    probe.ChangeSeekFlags(TAVProbe::SeekAny, false);
    probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
    probe.SeekToTime(-1, target);
    // PlayPos restarts at the target and grows by one frame duration per decode; the run falls
    // back to it when a frame's time stamp is 0 or below.
    window.Session.PlayPos = target;
    // At least one frame is decoded even when the seek already reached the target; the loop stops
    // at the first frame stamped at or past the target, or when nothing decodes.
    do {
      probe.DecodeNextFrame(-1);
      window.Session.PlayPos += window.Session.FrameDuration;
    } while (probe.FrameDecoded && probe.CurrentFramePts < target);
    // Reports success whatever the probe did.
    return true;
  }
}

template <class W>
void PumpOf(W& window, std::int32_t milliseconds) {
  if constexpr (requires { window.WaitPumping(milliseconds); }) {
    window.WaitPumping(milliseconds);
  } else {
    // Events are processed at least once, even for 0 milliseconds.
    QElapsedTimer clock;
    clock.start();
    do QCoreApplication::processEvents();
    while (clock.elapsed() < milliseconds);
  }
}

// Holds only a reference to the window, so the window must outlive this source.
class TMainWindowVideo : public TConversionVideo {
public:
  explicit TMainWindowVideo(TForm1& window) : window_(window) {}
  const TBitmap& LastDecodedFrame() override { return window_.Probe->LastDecodedFrame(); }
  void DecodeNextFrame() override { window_.Probe->DecodeNextFrame(-1); }
  bool FrameDecoded() const override { return window_.Probe->FrameDecoded; }
  std::int64_t CurrentFramePts() const override { return window_.Probe->CurrentFramePts; }
  bool SeekVideoTo(std::int64_t target) override { return SeekOf(window_, target); }
  void WaitPumping(std::int32_t milliseconds) override { PumpOf(window_, milliseconds); }

private:
  TForm1& window_;
};

}  // namespace

// The caller owns the returned source.
std::unique_ptr<TConversionVideo> MainWindowVideo(TForm1& mainWindow) {
  return std::make_unique<TMainWindowVideo>(mainWindow);
}
