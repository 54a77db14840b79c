// The TV wall: rows × columns frames on one white picture, placed row by row. The wall is written
// once, through the output it was made with (a still, or a frame of the animated GIF), when it is
// full, when a frame past the selection's end was placed, or at the last pass. Between frames the
// wall steps the sample time itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "engine/conversion_host.h"
#include "engine/conversion_names.h"
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_plan.h"
#include "engine/conversion_sampling.h"
#include "engine/video_range.h"
#include "gdi/bitmap.h"
#include "imaging/image_view.h"

namespace {

class TTvWall : public TConversionOutput {
public:
  TTvWall(const TOutputContext& context, std::unique_ptr<TConversionOutput> written)
      : context_(context), layout_(*context.Plan.Wall), written_(std::move(written)) {}

  bool Begin() override {
    if (!written_->Begin()) return false;
    const TConversionPlan& plan = context_.Plan;
    geometry_ = WallGeometryFor(plan.OutputWidth, plan.OutputHeight, layout_.Rows, layout_.Columns, layout_.Space);
    wall_ = std::make_unique<TBitmap>(geometry_.Width, geometry_.Height, pf24bit);
    for (int y = 0; y < wall_->Height(); ++y)
      std::memset(wall_->ScanLine(y), 0xFF, static_cast<std::size_t>(wall_->Width()) * 3);
    x_ = geometry_.CellLeft(0);
    y_ = geometry_.CellTop(0);
    // No more passes than cells.
    std::int32_t& frames = context_.State.OutputFrameCount;
    const std::int64_t cells = static_cast<std::int64_t>(layout_.Rows) * layout_.Columns;
    if (frames >= cells) {
      frames = static_cast<std::int32_t>(std::min<std::int64_t>(cells, std::numeric_limits<std::int32_t>::max()));
      context_.Host.SetProgressRange(0, frames);
    }
    return true;
  }

  TFrameResult AddFrame(const TOutputPass& pass) override {
    // Full: the wall was written when its last cell was filled.
    if (row_ > layout_.Rows) return {TAfterFrame::Leave, 0};
    wall_->Canvas().Draw(x_, y_, pass.Work.IOBitmap());
    x_ += geometry_.CellLeft(1) - geometry_.CellLeft(0);
    if (++column_ > layout_.Columns) {
      column_ = 1;
      ++row_;
      x_ = geometry_.CellLeft(0);
      y_ += geometry_.CellTop(1) - geometry_.CellTop(0);
    }
    const TVideoRange& state = context_.State;
    if (state.PositionState.CurrentPos > state.RangeEnd || row_ > layout_.Rows) return {TAfterFrame::Step, Write(pass)};
    // The wall's own step: a sample time past the selection's end does not end the loop here; the
    // next pass places the frame found there and then writes the wall.
    TSampleClock& clock = context_.Clock;
    clock.Advance();
    if (clock.FrameTime() > state.RangeEnd) return {TAfterFrame::Leave, Write(pass)};
    try {
      clock.MoveToSample();
    } catch (const std::exception&) {
      // Ignored: the pass goes on.
    }
    if (pass.Index == state.OutputFrameCount - 1) return {TAfterFrame::Step, Write(pass)};
    return {TAfterFrame::EndPass, 0};
  }

  bool Finish(const std::string& name) override { return written_->Finish(name); }
  bool SingleFile() const override { return true; }
  bool Animated() const override { return written_->Animated(); }

private:
  // The wall becomes the work image and goes to the output it was made for.
  int Write(const TOutputPass& pass) {
    pass.Work.IOBitmap().Assign(wall_.get());
    return written_->AddFrame(pass).Written;
  }

  const TOutputContext context_;
  const TWallLayout layout_;
  std::unique_ptr<TConversionOutput> written_;
  TWallGeometry geometry_;
  std::unique_ptr<TBitmap> wall_;
  int x_ = 0, y_ = 0, row_ = 1, column_ = 1;
};

}  // namespace

std::unique_ptr<TConversionOutput> MakeTvWall(const TOutputContext& context, std::unique_ptr<TConversionOutput> written) {
  return std::make_unique<TTvWall>(context, std::move(written));
}
