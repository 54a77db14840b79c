#pragma once
// One conversion run: the folder check, the number of output frames, the frame loop (progress,
// names, the overwrite question, the frame taken, resampled and given the effect, handed to the
// output, the step to the next sample time), and the end of the run with the finishing of the
// output and the finish question. It works from the plan, over the video seam, in the shared work
// image, and asks the window it runs under (the host) for everything else.
#include <memory>
#include <string>

#include "engine/conversion_tally.h"
#include "engine/conversion_sampling.h"

class TConversionHost;
class TConversionOutput;
class TConversionVideo;
class TImageEnView;
struct TConversionPlan;
struct TVideoRange;

class TConversionRun {
public:
  // Everything handed in must outlive the run. state is the session's video and range state: the
  // run writes the selection length, the output frame count, the sample time and PlayPos into it,
  // as the video seam's seek does.
  TConversionRun(const TConversionPlan& plan, TVideoRange& state, TConversionVideo& video, TImageEnView& work,
                 TConversionHost& host);
  ~TConversionRun();
  TConversionRun(const TConversionRun&) = delete;
  TConversionRun& operator=(const TConversionRun&) = delete;

  // What the run wrote, could not write and skipped. A failure inside a pass is counted there; one
  // in setting the output up or in finishing it escapes.
  TConversionTally Run();

private:
  enum class TPassEnd { Next, Leave };
  bool FolderUsable();
  TPassEnd Pass();
  // The overwrite question, when a file stands at the pass's name: the pass writes, ends without
  // its frame, or ends the loop.
  enum class TOverwrite { Write, SkipPass, Leave };
  TOverwrite AskOverwrite();
  void CountFailure(const std::string& reason);
  void End();

  const TConversionPlan& plan_;
  TVideoRange& state_;
  TConversionVideo& video_;
  TImageEnView& work_;
  TConversionHost& host_;
  TSampleClock clock_;
  std::unique_ptr<TConversionOutput> output_;
  const std::string extension_;

  TConversionTally tally_;
  int passIndex_ = 0;
  int skipCount_ = 0;
  int gaugeCount_ = 0;
  std::string name_;           // the last pass's output name, kept after the loop
  std::string firstReason_;    // why the first failed pass failed
  bool answeredForAll_ = false;  // no more overwrite questions in this run
};
