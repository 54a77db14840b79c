#pragma once
// The kinds of output of a conversion run, one shape for all: a numbered series of stills, the TV
// wall (which hands each finished wall to a still or to the animated GIF), the animated GIF, and
// the animated GIF whose frames share one palette ("Best" without the wall). The run chooses the
// kind once, from the plan, and then only talks to this shape.
#include <memory>
#include <string>

class TConversionHost;
class TImageEnView;
class TSampleClock;
struct TConversionPlan;
struct TVideoRange;

// What a pass hands to the output: the work image with the pass's frame (resampled, with the
// effect), the pass's output name and its index.
struct TOutputPass {
  TImageEnView& Work;
  const std::string& Name;
  int Index;
};

// How the pass goes on once the output has its frame.
enum class TAfterFrame {
  Step,     // to the next sample time
  EndPass,  // the pass ends without a step; the next pass follows
  Leave,    // the frame loop ends
};

struct TFrameResult {
  TAfterFrame Then = TAfterFrame::Step;
  int Written = 0;  // files written by this frame
};

class TConversionOutput {
public:
  virtual ~TConversionOutput() = default;
  // Before the frame loop; false when the user declined at a question there, which ends the run.
  virtual bool Begin() = 0;
  // The pass's frame. A failure is raised: it ends the pass, which counts it.
  virtual TFrameResult AddFrame(const TOutputPass& pass) = 0;
  // After a frame loop that was neither stopped nor skipped at a question and named a file: writes
  // what was collected under the last pass's name. True when that wrote a file, false when nothing
  // was collected; a failure is raised and leaves the run.
  virtual bool Finish(const std::string& name) = 0;
  // One file without a number, rather than a numbered series.
  virtual bool SingleFile() const = 0;
  // One animated GIF: a declined overwrite question ends the run, and a cancelled question takes
  // the finish question away.
  virtual bool Animated() const = 0;
};

// What the outputs share of the run: the plan, the session's video and range state (the wall caps
// the frame count), the sample clock (the wall steps it itself), the host and the work image. All
// outlive the output.
struct TOutputContext {
  const TConversionPlan& Plan;
  TVideoRange& State;
  TSampleClock& Clock;
  TConversionHost& Host;
  TImageEnView& Work;
};

// The output the plan asks for.
std::unique_ptr<TConversionOutput> MakeConversionOutput(const TOutputContext& context);

// The kinds, for MakeConversionOutput (one file each).
std::unique_ptr<TConversionOutput> MakeStillSeries(const TOutputContext& context);
std::unique_ptr<TConversionOutput> MakeTvWall(const TOutputContext& context, std::unique_ptr<TConversionOutput> written);
std::unique_ptr<TConversionOutput> MakeAnimatedGif(const TOutputContext& context);
std::unique_ptr<TConversionOutput> MakeSharedPaletteGif(const TOutputContext& context);
