/*
 * Builds and writes the animated GIF for both GIF outputs. MakeGifFor sets up the image and
 * LargeBestRunAccepted may ask before the frame loop. Each frame goes in through AppendGifFrame
 * and then AddFrameDelay. FinishGif cleans up, writes and frees the image. Extensions are handed
 * to the frame's extension list, which takes them over only when it accepts them.
 */
#include "engine/conversion_outputs/gif_assembly.h"

#include <cstdint>

#include "engine/conversion_host.h"
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_plan.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "engine/video_range.h"

namespace {

template <class Extension>
void AttachExtension(TGIFSubImage* frame, std::unique_ptr<Extension> extension) {
  // The frame's list owns what it accepts.
  if (frame->FrameExtensions().AppendItem(extension.get()) >= 0) extension.release();
}

}  // namespace

std::unique_ptr<TGIFImage> MakeGifFor(TGifQuality quality) {
  auto gif = std::make_unique<TGIFImage>();
  switch (quality) {
    // Each quality changes only its own settings; the rest keep the image's defaults.
    case TGifQuality::Best: gif->ReductionMode = ReduceQuantize; break;
    case TGifQuality::General: gif->CodecKind = CodecLZW; break;
    case TGifQuality::Good:
      gif->ReductionMode = ReduceWebSafe;
      gif->DitherKind = DitherFloydSteinberg;
      break;
  }
  return gif;
}

bool LargeBestRunAccepted(const TOutputContext& context) {
  const TConversionPlan& plan = context.Plan;
  if (plan.GifQuality != TGifQuality::Best) return true;
  // The product is taken in double so three ints cannot overflow. Example: 640 × 480 × 14 frames =
  // 4,300,800, which asks.
  const double pixels = static_cast<double>(plan.OutputWidth) * plan.OutputHeight * context.State.OutputFrameCount;
  if (pixels <= 4000000.0) return true;
  const TAnswer answer = context.Host.Ask(
      TMessageMode::OkCancel, "The large size and best quality need more time\r to conversion.Are you sure to continue?");
  context.Host.Pump();
  // Only Cancel declines; any other answer goes on.
  return answer != TAnswer::Cancel;
}

TGIFSubImage* AppendGifFrame(TGIFImage& gif, TBitmap& picture) {
  const int index = gif.AppendFrame(&picture);
  TGIFSubImage* frame = gif.FrameList().FrameAt(index);
  // Only the first frame gets the loop extension, with LoopCount 0.
  if (index == 0) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->LoopCount = 0;
    AttachExtension(frame, std::move(loop));
  }
  return frame;
}

void AddFrameDelay(TGIFSubImage* frame, int delay) {
  // Called after AppendGifFrame, so on the first frame this comes after the loop extension.
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetFrameDelay(static_cast<std::uint16_t>(delay));
  AttachExtension(frame, std::move(control));
}

void FinishGif(std::unique_ptr<TGIFImage>& gif, TFrameCleanup cleanup, bool mergeColorTables, const std::string& name) {
  gif->CleanUpFrames(cleanup, ReduceNone, DitherNearest, 8);
  if (mergeColorTables) gif->MergeColorTables();
  gif->WriteToFile(name);
  gif.reset();
}
