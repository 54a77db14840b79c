// The numbered series of still pictures: one file per pass, written at once.
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_outputs/still_writer.h"
#include "engine/conversion_plan.h"

namespace {

// Writes each pass's picture as its own file in AddFrame and counts it as one written file.
// Nothing is collected, so Finish writes nothing and returns false.
class TStillSeries : public TConversionOutput {
public:
  explicit TStillSeries(const TConversionPlan& plan) : plan_(plan) {}
  bool Begin() override { return true; }
  TFrameResult AddFrame(const TOutputPass& pass) override {
    WriteStill(pass.Work, plan_.Format, plan_.Still, pass.Name);
    return {TAfterFrame::Step, 1};
  }
  bool Finish(const std::string&) override { return false; }
  bool SingleFile() const override { return false; }
  bool Animated() const override { return false; }

private:
  const TConversionPlan& plan_;
};

}  // namespace

std::unique_ptr<TConversionOutput> MakeStillSeries(const TOutputContext& context) {
  return std::make_unique<TStillSeries>(context.Plan);
}
