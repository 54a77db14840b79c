// "Best" without the wall: the frames are collected in a strip, the strip is reduced to one
// palette of at most 256 colours, and the frames become GIF frames only then, each with colours of
// that palette. The finishing waits 10 ms before and 50 ms after each frame with the windows kept
// alive, and the colour tables stay one per frame (the clean-up leaves the colour sort out).
#include "engine/conversion_host.h"
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_outputs/gif_assembly.h"
#include "engine/conversion_plan.h"
#include "gdi/stream.h"
#include "gif/gif_image.h"
#include "imaging/frame_strip.h"
#include "imaging/image_view.h"

namespace {

class TSharedPaletteGif : public TConversionOutput {
public:
  explicit TSharedPaletteGif(const TOutputContext& context) : context_(context) {}

  bool Begin() override {
    gif_ = MakeGifFor(TGifQuality::Best);
    if (!LargeBestRunAccepted(context_)) return false;
    strip_ = std::make_unique<TFrameStrip>(context_.Plan.OutputWidth, context_.Plan.OutputHeight);
    return true;
  }

  TFrameResult AddFrame(const TOutputPass& pass) override {
    strip_->AppendFrame(pass.Work.IOBitmap());
    return {TAfterFrame::Step, 0};
  }

  bool Finish(const std::string& name) override {
    // No frame reached it: there is nothing to write, and the passes that failed say why.
    if (strip_->FrameCount() == 0) return false;
    TConversionHost& host = context_.Host;
    TImageEnView& work = context_.Work;
    const int count = strip_->FrameCount();
    host.SetProgressRange(0, count - 1);
    host.SetProgress(0);
    host.Pump();
    host.ShowHourglass(true);

    // One palette for every frame: the strip goes through the image pack's BMP writer at 8 bits
    // and is read back frame by frame.
    TImageEnIO& io = GetViewIO(work);
    io.Params.BitsPerSample = 8;
    io.Params.SamplesPerPixel = 1;
    TMemoryStream stream;
    io.SaveBmpStream(*strip_, stream);
    const int width = strip_->Width(), height = strip_->FrameHeight();
    strip_.reset();  // the 24-bit frames are no longer needed
    stream.SetPosition(0);
    TBmpStripReader reader(stream);

    TBitmap& picture = work.IOBitmap();
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(width, height);
    for (int k = 0; k < count; ++k) {
      reader.ReadBand(static_cast<std::int64_t>(height) * k, picture);
      host.SetProgress(k);
      host.PumpFor(10);
      TGIFSubImage* frame = AppendGifFrame(*gif_, picture);
      host.PumpFor(50);
      AddFrameDelay(frame, context_.Plan.FrameDelay);
    }
    // 0x17: every option but the colour sort, so each frame keeps its table of shared colours.
    FinishGif(gif_, CleanupTrimEdges | CleanupMergeUnchanged | CleanupDropRedundant | CleanupReduceColors, false, name);
    host.ShowHourglass(false);
    return true;
  }

  bool SingleFile() const override { return true; }
  bool Animated() const override { return true; }

private:
  const TOutputContext context_;
  std::unique_ptr<TGIFImage> gif_;
  std::unique_ptr<TFrameStrip> strip_;  // the frames until the end
};

}  // namespace

std::unique_ptr<TConversionOutput> MakeSharedPaletteGif(const TOutputContext& context) {
  return std::make_unique<TSharedPaletteGif>(context);
}
