// The main window's probe and seek as the conversion run's frame source.
#include "main_window_video.h"

#include "main_form.h"
#include "session_state.h"
#include "video/av_probe.h"

namespace {

// Each call forwards to the window's Probe as it stands at call time, so a probe the window
// replaces between calls is the one used; the seek goes through the window's own SeekVideoTo, not
// through the probe.
class TMainWindowVideo : public TConversionVideo {
public:
  explicit TMainWindowVideo(TForm1& window) : window_(window) {}
  const TBitmap& LastDecodedFrame() override { return window_.Probe->LastDecodedFrame(); }
  void DecodeNextFrame() override { window_.Probe->DecodeNextFrame(-1); }
  bool FrameDecoded() const override { return window_.Probe->FrameDecoded; }
  std::string LastError() const override { return window_.Probe->LastError; }
  std::int64_t CurrentFramePts() const override { return window_.Probe->CurrentFramePts; }
  bool SeekVideoTo(std::int64_t target) override { return window_.SeekVideoTo(target); }

private:
  TForm1& window_;
};

}  // namespace

// The result keeps only a reference to the window and owns nothing of it.
std::unique_ptr<TConversionVideo> MainWindowVideo(TForm1& mainWindow) {
  return std::make_unique<TMainWindowVideo>(mainWindow);
}
