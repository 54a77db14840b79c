// The conversion run: the folder checks, the number of output frames, the frame loop with its
// names, overwrite questions and frame taking, the step to the next sample time, and the end of the
// run. It runs inside the settings dialog's Run handler and keeps the windows alive by pumping
// messages; the dialog's Run and close buttons set CancelRequested meanwhile.
#include <exception>
#include <filesystem>
#include <system_error>

#include "conversion_run.h"
#include "gdi/exceptions.h"
#include "imaging/frame_effects.h"
#include "imaging/image_view.h"
#include "main_form.h"
#include "message_form.h"
#include "os/shell_open.h"
#include "session_state.h"
#include "ui/cursors.h"
#include "ui/pump.h"

namespace fs = std::filesystem;

namespace {

// The frame time as the run reads it: the probe's time stamp when it is above 0, else PlayPos.
std::int64_t FrameTime(TConversionVideo& video, const TConverterSession& session) {
  const std::int64_t pts = video.CurrentFramePts();
  return pts > 0 ? pts : session.Video.PlayPos;
}

std::string Reason(const std::exception& e) { return e.what(); }

std::string NoFrameReason(const std::string& videoError) {
  std::string text = "no frame could be taken from the video";
  if (!videoError.empty()) text += ": " + videoError;
  return text;
}

}  // namespace

void TRUN_FORM::RunConversion() {
  TForm1& main = *Session.Windows.Form1;
  Session.Flags.ConversionRunning = true;
  Session.Message.AnswerYesToAll = false;
  LastTally = {};
  Run run;
  // Whichever way the run ends, also by a failure that escapes it, the dialog is usable again and
  // the run's objects (the GIF image, the strip, the wall) are freed with `run`.
  struct EndGuard {
    TRUN_FORM& form;
    ~EndGuard() {
      form.setEnabled(true);
      ui::SetCursor(&form, ui::TCursor::crDefault);
      form.Session.Flags.ConversionRunning = false;
    }
  } guard{*this};

  // Folder checks.
  if (RadioButton2->Checked()) {
    const std::string folder = Edit1->Text().toStdString();
    if (folder.empty()) {
      Ask(TMessageMode::OkOnly, QStringLiteral("          Please select output folder!"));
      return;
    }
    // One level is made: its parent must exist. A name that stands for anything but a folder (a
    // file, say) cannot become one, and every write into it would fail.
    std::error_code ec;
    const bool usable = fs::exists(folder, ec) ? fs::is_directory(folder, ec)
                                               : fs::create_directory(folder, ec) && !ec;
    if (!usable) {
      Ask(TMessageMode::OkOnly, QStringLiteral("          Error! current path is disabled!"));
      return;
    }
  }

  run.FormatIndex = ComboBox1->ItemIndex();
  run.Extension = OutputExtension(run.FormatIndex);
  run.AnimatedGif = run.Extension == "gif" && run.FormatIndex == 0;
  run.Wall = main.RadioButton2->Checked();
  run.SingleFile = run.Wall || run.AnimatedGif;
  const std::string videoPath = main.path->Text().toStdString();
  run.Folder = OutputFolderFor(videoPath, RadioButton2->Checked(), Edit1->Text().toStdString());
  run.Base = BaseNameOf(videoPath);
  run.CellWidth = main.pic_width->Value();
  run.CellHeight = main.pic_height->Value();
  run.OutputWidth = main.pic_width->Value();
  run.OutputHeight = main.pic_height->Value();

  Session.Video.SelectionSeconds = Session.Video.RangeEnd / 1000000.0 - Session.Video.RangeStart / 1000000.0;
  Session.Video.OutputFrameCount = OutputFrameCountFor(Session.Video.SelectionSeconds, main.IPS->Value());

  Session.Video.PositionState.CurrentPos = Session.Video.RangeStart;
  Session.Flags.CancelRequested = false;
  Gauge1->SetMinValue(0);
  Gauge1->SetMaxValue(Session.Video.OutputFrameCount);
  Gauge1->SetValue(0);
  ui::PumpOnce();

  if (run.AnimatedGif) {
    bool cancelled = false;
    SetUpGif(run, cancelled);
    if (cancelled) return;
  }
  if (run.Wall) SetUpWall(run);

  while (run.PassIndex < Session.Video.OutputFrameCount) {
    bool leave = false;
    FramePass(run, leave);
    if (leave) break;
    ++run.PassIndex;
  }
  EndOfRun(run);
}

void TRUN_FORM::FramePass(Run& run, bool& leave) {
  TForm1& main = *Session.Windows.Form1;
  if (Session.Flags.CancelRequested) {
    leave = true;
    return;
  }
  ++run.GaugeCount;
  Gauge1->SetValue(run.GaugeCount);
  ui::PumpOnce();

  run.Name = OutputFileName(run.Folder, run.Base, run.SingleFile, run.PassIndex, Session.Video.OutputFrameCount, run.Extension);
  run.Kind = OutputKindOf(run.Name);

  // The question is for a file that would be replaced. A folder standing at the name is not
  // replaced by any answer: the write fails and is reported with the others.
  std::error_code ec;
  const bool fileInTheWay = fs::exists(run.Name, ec) && !fs::is_directory(run.Name, ec);
  if (fileInTheWay && !Session.Message.AnswerYesToAll) {
    bool longName = false;
    const std::string filePart = FilePartOf(run.Name);
    const QString text = QString::fromStdString(OverwriteQuestion(filePart, longName));
    TLabel* label = Session.Windows.sure_Form ? Session.Windows.sure_Form->Label1 : nullptr;
    if (label && longName) {
      label->SetHint(QString::fromStdString(filePart));
      label->SetShowHint(true);
    }
    Ask(TMessageMode::OkYesToAllNoCancel, text);
    if (label) label->SetShowHint(false);
    ui::PumpOnce();
    if (Session.Message.AnswerCancel) {
      ++run.SkipCount;
      leave = true;
      return;
    }
    if (!Session.Message.AnswerOK) {
      // No, or the question closed: the pass ends without moving the sample time, so the next pass
      // takes the same frame under the next name; the animated GIF has no next name.
      ++run.SkipCount;
      if (run.Kind == ".gif" && run.FormatIndex == 0) leave = true;
      return;
    }
    if (run.SingleFile) Session.Message.AnswerYesToAll = true;
  }

  WallOutcome wall = WallOutcome::Step;
  try {
    TImageEnView& work = main.save_image;
    TBitmap& picture = work.IOBitmap();
    picture.Assign(&Video().LastDecodedFrame());
    // Nothing decoded since the video was opened: the probe's reason is what the user needs to
    // hear, not whatever a writer makes of an empty picture.
    if (picture.Empty()) throw Exception(NoFrameReason(Video().LastError()));
    picture.SetPixelFormat(pf24bit);

    if (Session.Video.VideoWidth != run.OutputWidth || Session.Video.VideoHeight != run.OutputHeight) {
      switch (main.ComboBox1->ItemIndex()) {
        case 0: GetViewProc(work).ResampleImage(run.OutputWidth, run.OutputHeight, rfBSpline); break;
        case 1: GetViewProc(work).ResampleImage(run.OutputWidth, run.OutputHeight, rfLanczos3); break;
        case 2: GetViewProc(work).ResampleImage(run.OutputWidth, run.OutputHeight, rfNone); break;
        default: break;
      }
    }
    ApplyOutputEffect(work, main.Label11->Caption().toStdString());
    ui::PumpOnce();

    if (run.Wall)
      wall = WallPass(run);
    else
      OutputStep(run);
  } catch (const std::exception& e) {
    // The pass counts as finished; the sample time stays, so the next pass takes the same frame.
    ++LastTally.Failed;
    if (LastTally.FirstFailure.empty()) LastTally.FirstFailure = FilePartOf(run.Name) + ": " + Reason(e);
    return;
  }
  if (wall == WallOutcome::Leave) {
    leave = true;
    return;
  }
  if (wall == WallOutcome::EndPass) return;
  if (!StepToNextSample() || Session.Flags.CancelRequested) leave = true;
}

void TRUN_FORM::OutputStep(Run& run) {
  if (run.Kind == ".gif" && run.FormatIndex == 0) {
    GifFrameStep(run);
  } else {
    WriteStill(run);
  }
}

// By seeking for slow rates, else by decoding forward until the decoded frame's time reaches the
// sample time (at least one frame per step).
void TRUN_FORM::MoveToSample(double rate) {
  TConversionVideo& video = Video();
  std::int64_t& current = Session.Video.PositionState.CurrentPos;
  if (rate <= 0.3) {
    video.SeekVideoTo(current);
    return;
  }
  video.DecodeNextFrame();
  if (!video.FrameDecoded()) return;
  Session.Video.PlayPos += Session.Video.FrameDuration;
  std::int64_t frameTime = FrameTime(video, Session);
  while (current > frameTime) {
    if (Session.Flags.CancelRequested || !video.FrameDecoded()) break;
    video.WaitPumping(1);
    video.DecodeNextFrame();
    Session.Video.PlayPos += Session.Video.FrameDuration;
    frameTime = FrameTime(video, Session);
  }
}

std::int64_t TRUN_FORM::FrameTimeNow() { return FrameTime(Video(), Session); }

bool TRUN_FORM::StepToNextSample() {
  try {
    const double rate = Session.Windows.Form1->IPS->Value();
    Session.Video.PositionState.CurrentPos += OutputIntervalFor(rate);
    const std::int64_t frameTime = FrameTime(Video(), Session);
    if (frameTime > Session.Video.RangeEnd) return false;
    if (Session.Video.PositionState.CurrentPos > Session.Video.RangeEnd) return false;
    MoveToSample(rate);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TRUN_FORM::EndOfRun(Run& run) {
  if (Session.Flags.CancelRequested) return;
  setEnabled(false);
  if (run.SkipCount == 0 && run.FormatIndex == 0 && run.Kind == ".gif") {
    if (!GifHasFrames(run)) {
      // Every pass failed before its frame reached the image; their first reason is the file's.
      ++LastTally.Failed;
      if (LastTally.FirstFailure.empty()) LastTally.FirstFailure = FilePartOf(run.Name) + ": " + NoFrameReason({});
    } else {
      try {
        FinishGif(run);
        ++LastTally.Written;
      } catch (const std::exception& e) {
        ui::SetCursor(this, ui::TCursor::crDefault);
        ++LastTally.Failed;
        if (LastTally.FirstFailure.empty()) LastTally.FirstFailure = FilePartOf(run.Name) + ": " + Reason(e);
      }
    }
  }
  // A single file that was never written is one file the report names, however many of its
  // frames failed on the way.
  if (run.SingleFile && LastTally.Written == 0 && LastTally.Failed > 1) LastTally.Failed = 1;
  LastTally.Skipped = run.SkipCount;
  if (LastTally.Failed > 0) {
    // Not claimed as done: how many could not be written, and why the first one could not.
    ui::PumpOnce();
    Ask(TMessageMode::OkOnly, QStringLiteral("          %1 output file(s) could not be written:\r").arg(LastTally.Failed) +
               QString::fromStdString(LastTally.FirstFailure));
  }
  if (run.Kind == ".gif" && Session.Message.AnswerCancel && run.FormatIndex == 0) {
    ui::PumpOnce();
    setEnabled(true);
    return;
  }
  if (run.SkipCount != run.PassIndex && LastTally.Written > 0) {
    ui::PumpOnce();
    Ask(TMessageMode::OkCancel, QStringLiteral("                 Generation process finish!\r         Do you want to open destination folder?"));
    ui::PumpOnce();
    if (Session.Message.AnswerOK) {
      const std::string name = run.Name;
      const std::size_t slash = name.find_last_of('/');
      os::ShellOpen(os::ShellVerb::Default, slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1));
    }
  }
  setEnabled(true);
  ui::PumpOnce();
}
