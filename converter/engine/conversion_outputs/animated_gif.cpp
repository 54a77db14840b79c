// The animated GIF whose frames are reduced one by one as they come: "General", "Good", and
// "Best" of TV walls. At the end the frames are cleaned up with every option and their colour
// tables merged.
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_outputs/gif_assembly.h"
#include "engine/conversion_plan.h"
#include "gif/gif_image.h"
#include "imaging/image_view.h"

namespace {

class TAnimatedGif : public TConversionOutput {
public:
  explicit TAnimatedGif(const TOutputContext& context) : context_(context) {}

  bool Begin() override {
    gif_ = MakeGifFor(context_.Plan.GifQuality);
    return LargeBestRunAccepted(context_);
  }

  TFrameResult AddFrame(const TOutputPass& pass) override {
    AddFrameDelay(AppendGifFrame(*gif_, pass.Work.IOBitmap()), context_.Plan.FrameDelay);
    return {TAfterFrame::Step, 0};
  }

  bool Finish(const std::string& name) override {
    // No frame reached it: there is nothing to write, and the passes that failed say why.
    if (gif_->IsEmptyImage()) return false;
    // All five options: 0x1F.
    FinishGif(gif_,
              CleanupTrimEdges | CleanupMergeUnchanged | CleanupDropRedundant | CleanupSortColors | CleanupReduceColors,
              true, name);
    return true;
  }

  bool SingleFile() const override { return true; }
  bool Animated() const override { return true; }

private:
  const TOutputContext context_;
  std::unique_ptr<TGIFImage> gif_;
};

}  // namespace

std::unique_ptr<TConversionOutput> MakeAnimatedGif(const TOutputContext& context) {
  return std::make_unique<TAnimatedGif>(context);
}
