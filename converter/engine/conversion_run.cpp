#include "engine/conversion_run.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/conversion_host.h"
#include "engine/conversion_outputs/conversion_output.h"
#include "engine/conversion_plan.h"
#include "engine/conversion_video.h"
#include "engine/video_range.h"
#include "gdi/exceptions.h"
#include "imaging/frame_effects.h"
#include "imaging/image_view.h"

namespace fs = std::filesystem;

TConversionRun::TConversionRun(const TConversionPlan& plan, TVideoRange& state, TConversionVideo& video,
                               TImageEnView& work, TConversionHost& host)
    : plan_(plan),
      state_(state),
      video_(video),
      work_(work),
      host_(host),
      clock_(state, video, host, plan.Rate),
      extension_(OutputExtension(plan.Format)) {}

TConversionRun::~TConversionRun() = default;

TConversionTally TConversionRun::Run() {
  // No picture can be made at a size below 1 × 1; told before the folder is made or any file
  // touched, as a folder that cannot be used is.
  if (plan_.OutputWidth < 1 || plan_.OutputHeight < 1) {
    host_.ReportSizeTooSmall();
    return tally_;
  }
  if (!FolderUsable()) return tally_;
  state_.SelectionSeconds = state_.RangeEnd / 1000000.0 - state_.RangeStart / 1000000.0;
  state_.OutputFrameCount = OutputFrameCountFor(state_.SelectionSeconds, plan_.Rate);
  state_.PositionState.CurrentPos = state_.RangeStart;
  host_.StartStoppable();
  host_.SetProgressRange(0, state_.OutputFrameCount);
  host_.SetProgress(0);
  host_.Pump();

  output_ = MakeConversionOutput({plan_, state_, clock_, host_, work_});
  if (!output_->Begin()) return tally_;
  while (passIndex_ < state_.OutputFrameCount) {
    if (Pass() == TPassEnd::Leave) break;
    ++passIndex_;
  }
  End();
  return tally_;
}

bool TConversionRun::FolderUsable() {
  if (!plan_.ToTypedFolder) return true;
  if (plan_.TypedFolder.empty()) {
    const bool typed = plan_.TypedText.find_first_not_of(" \t\r\n") != std::string::npos;
    host_.ReportFolderProblem(typed ? TFolderProblem::NotFound : TFolderProblem::NoneTyped);
    return false;
  }
  // One level is made: its parent must exist. A name that stands for anything but a folder (a
  // file, say) cannot become one, and every write into it would fail.
  std::error_code ec;
  const bool usable = fs::exists(plan_.TypedFolder, ec) ? fs::is_directory(plan_.TypedFolder, ec)
                                                       : fs::create_directory(plan_.TypedFolder, ec) && !ec;
  if (!usable) host_.ReportFolderProblem(TFolderProblem::Unusable);
  return usable;
}

TConversionRun::TPassEnd TConversionRun::Pass() {
  if (host_.Cancelled()) return TPassEnd::Leave;
  host_.SetProgress(++gaugeCount_);
  host_.Pump();
  name_ = OutputFileName(plan_.Folder, plan_.Base, output_->SingleFile(), passIndex_, state_.OutputFrameCount,
                         extension_);
  switch (AskOverwrite()) {
    case TOverwrite::Write: break;
    case TOverwrite::SkipPass: return TPassEnd::Next;
    case TOverwrite::Leave: return TPassEnd::Leave;
  }

  TFrameResult result;
  try {
    TBitmap& picture = work_.IOBitmap();
    picture.Assign(&video_.LastDecodedFrame());
    // Nothing decoded since the video was opened: the probe's reason is what the user needs to
    // hear, not whatever a writer makes of an empty picture.
    if (picture.Empty()) throw Exception(NoFrameReason(video_.LastError()));
    picture.SetPixelFormat(pf24bit);
    // By the picture's own size, not the stream's: a stream can change its size on the way (a
    // broadcast recording joined from parts), and the probe hands each picture out at its own.
    if ((picture.Width() != plan_.OutputWidth || picture.Height() != plan_.OutputHeight) && plan_.Filter)
      GetViewProc(work_).ResampleImage(plan_.OutputWidth, plan_.OutputHeight, *plan_.Filter);
    ApplyOutputEffect(work_, plan_.Effect);
    host_.Pump();
    result = output_->AddFrame({work_, name_, passIndex_});
  } catch (const std::exception& e) {
    // The failure is the pass's: counted with its file's name and reason for the report at the end
    // (the dialog turns it into the program's message). The pass counts as finished; the sample
    // time stays, so the next pass takes the same frame.
    CountFailure(e.what());
    return TPassEnd::Next;
  }
  tally_.Written += result.Written;
  switch (result.Then) {
    case TAfterFrame::Leave: return TPassEnd::Leave;
    case TAfterFrame::EndPass: return TPassEnd::Next;
    case TAfterFrame::Step: break;
  }
  if (!clock_.Step() || host_.Cancelled()) return TPassEnd::Leave;
  return TPassEnd::Next;
}

TConversionRun::TOverwrite TConversionRun::AskOverwrite() {
  // The question is for a file that would be replaced. A folder standing at the name, or a link
  // that leads to one, is not replaced by any answer: the write fails and is reported with the
  // others. A link to a file is asked about as the file (the write replaces the link).
  std::error_code ec;
  const bool fileInTheWay = fs::exists(name_, ec) && !fs::is_directory(name_, ec);
  if (!fileInTheWay || answeredForAll_) return TOverwrite::Write;
  bool longName = false;
  const std::string filePart = FilePartOf(name_);
  // The text first: it decides whether the name was cut short.
  const std::string question = OverwriteQuestion(filePart, longName);
  const TAnswer answer =
      host_.Ask(TMessageMode::OkYesToAllNoCancel, question, longName ? filePart : std::string());
  host_.Pump();
  switch (answer) {
    case TAnswer::Cancel:
      ++skipCount_;
      return TOverwrite::Leave;
    case TAnswer::None:
      // No, or the question closed: the pass ends without moving the sample time, so the next pass
      // takes the same frame under the next name; the animated GIF has no next name.
      ++skipCount_;
      return output_->Animated() ? TOverwrite::Leave : TOverwrite::SkipPass;
    case TAnswer::YesToAll: answeredForAll_ = true; break;
    case TAnswer::OK:
      // A single file is asked about once.
      if (output_->SingleFile()) answeredForAll_ = true;
      break;
  }
  return TOverwrite::Write;
}

void TConversionRun::CountFailure(const std::string& reason) {
  ++tally_.Failed;
  if (tally_.FirstFailure.empty()) {
    tally_.FirstFailure = FilePartOf(name_) + ": " + reason;
    firstReason_ = reason;
  }
}

void TConversionRun::End() {
  // Stopped by the user: nothing is finished and nothing asked.
  if (host_.Cancelled()) return;
  host_.EnableDialog(false);
  const bool named = !name_.empty();
  // A failure in finishing what was collected (the clean-up, the write: a folder at the file's
  // name, a full disk) leaves the run with its own text: the dialog stays open with its settings
  // unstored, and the reason is shown whole by the application's error box.
  if (named && skipCount_ == 0 && output_->Finish(name_)) ++tally_.Written;
  if (output_->SingleFile()) {
    if (tally_.Written > 0 && tally_.Failed > 0) {
      // The one file stands: what it lacks is the frames of the passes that failed.
      tally_.MissingFrames = tally_.Failed;
      tally_.MissingFrom = FilePartOf(name_);
      tally_.FirstMissing = firstReason_;
      tally_.Failed = 0;
      tally_.FirstFailure.clear();
    } else if (tally_.Written == 0) {
      // A single file that was never written is one file the report names, however many of its
      // frames failed on the way.
      if (tally_.Failed > 1) tally_.Failed = 1;
      // Nothing reached it and nothing failed on the way: still not claimed as written.
      if (named && skipCount_ == 0 && tally_.Failed == 0) CountFailure(NoFrameReason({}));
    }
  }
  tally_.Skipped = skipCount_;
  if (tally_.Failed > 0) {
    // Not claimed as done: how many could not be written, and why the first one could not.
    host_.Pump();
    host_.ReportUnwritten(tally_);
  } else if (tally_.MissingFrames > 0) {
    host_.Pump();
    host_.ReportMissingFrames(tally_);
  }
  // A Cancel as the last answer given, to a question of this run or of one before it, leaves the
  // animated GIF without the finish question.
  if (named && output_->Animated() && host_.LastAnswer() == TAnswer::Cancel) {
    host_.Pump();
    host_.EnableDialog(true);
    return;
  }
  if (skipCount_ != passIndex_ && tally_.Written > 0) {
    host_.Pump();
    const TAnswer answer = host_.Ask(
        TMessageMode::OkCancel,
        "                 Generation process finish!\r         Do you want to open destination folder?");
    host_.Pump();
    if (AnswersOK(answer)) {
      const std::size_t slash = name_.find_last_of('/');
      host_.OpenFolder(slash == std::string::npos ? std::string(".") : name_.substr(0, slash + 1));
    }
  }
  host_.EnableDialog(true);
  host_.Pump();
}
