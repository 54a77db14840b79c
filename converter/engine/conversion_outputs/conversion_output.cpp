#include "engine/conversion_outputs/conversion_output.h"

#include "engine/conversion_plan.h"

std::unique_ptr<TConversionOutput> MakeConversionOutput(const TOutputContext& context) {
  const TConversionPlan& plan = context.Plan;
  if (plan.Format != TOutputFormat::AnimatedGif) {
    std::unique_ptr<TConversionOutput> stills = MakeStillSeries(context);
    return plan.Wall ? MakeTvWall(context, std::move(stills)) : std::move(stills);
  }
  // A wall is one picture per GIF frame, reduced on its own; without the wall "Best" collects the
  // frames to give them one palette.
  if (plan.Wall) return MakeTvWall(context, MakeAnimatedGif(context));
  return plan.GifQuality == TGifQuality::Best ? MakeSharedPaletteGif(context) : MakeAnimatedGif(context);
}
