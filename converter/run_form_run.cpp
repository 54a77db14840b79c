// The dialog's side of a conversion run: RunConversion reads the plan and runs it with the dialog
// as the host, which answers the run's questions, shows its progress, pumps, passes the stop on,
// and turns the failures the run reports into the program's messages.
#include <exception>
#include <string>

#include "engine/conversion_host.h"
#include "engine/conversion_run.h"
#include "main_form.h"
#include "os/shell_open.h"
#include "run_form.h"
#include "session_state.h"
#include "ui/cursors.h"
#include "ui/pump.h"

class TRUN_FORM::Host : public TConversionHost {
public:
  Host(TRUN_FORM& form, const TConversionPlan& plan) : form_(form), session_(form.Session), plan_(plan) {}

  TAnswer Ask(TMessageMode mode, const std::string& text, const std::string& hint) override {
    return form_.Ask(mode, QString::fromStdString(text), QString::fromStdString(hint));
  }
  TAnswer LastAnswer() const override { return AnswerOf(session_.Message); }

  void SetProgressRange(int minimum, int maximum) override {
    form_.Gauge1->SetMinValue(minimum);
    form_.Gauge1->SetMaxValue(maximum);
  }
  void SetProgress(int value) override { form_.Gauge1->SetValue(value); }

  void Pump() override { ui::PumpOnce(); }
  void PumpFor(int milliseconds) override { ui::PumpFor(milliseconds); }

  // The Run and close buttons (and closing by the window system) set the request while the run
  // pumps messages.
  void StartStoppable() override { session_.Flags.CancelRequested = false; }
  bool Cancelled() const override { return session_.Flags.CancelRequested; }
  void EnableDialog(bool enabled) override { form_.setEnabled(enabled); }
  void ShowHourglass(bool shown) override {
    ui::SetCursor(&form_, shown ? ui::TCursor::crHourGlass : ui::TCursor::crDefault);
  }

  // What fails in the run reaches the dialog as a value, and the dialog says it in the program's
  // words: the forms turn what reaches them into the program's messages.
  void ReportFolderProblem(TFolderProblem problem) override {
    switch (problem) {
      case TFolderProblem::NoneTyped:
        form_.Ask(TMessageMode::OkOnly, QStringLiteral("          Please select output folder!"));
        break;
      case TFolderProblem::NotFound:
        // Asking the user to select a folder would say the field is empty.
        form_.Ask(TMessageMode::OkOnly, QStringLiteral("          The folder \"%1\" cannot be found!")
                                            .arg(QString::fromStdString(plan_.TypedText)));
        break;
      case TFolderProblem::Unusable:
        form_.Ask(TMessageMode::OkOnly, QStringLiteral("          Error! current path is disabled!"));
        break;
    }
  }
  void ReportUnwritten(const TConversionTally& tally) override {
    form_.Ask(TMessageMode::OkOnly, QStringLiteral("          %1 output file(s) could not be written:\r").arg(tally.Failed) +
                                        QString::fromStdString(tally.FirstFailure));
  }
  void ReportMissingFrames(const TConversionTally& tally) override {
    form_.Ask(TMessageMode::OkOnly, QStringLiteral("          %1 frame(s) could not be added to %2:\r")
                                            .arg(tally.MissingFrames)
                                            .arg(QString::fromStdString(tally.MissingFrom)) +
                                        QString::fromStdString(tally.FirstMissing));
  }
  void ReportSizeTooSmall() override {
    form_.Ask(TMessageMode::OkOnly, QStringLiteral("          The output size must be at least 1 x 1!"));
  }
  void OpenFolder(const std::string& folder) override { os::ShellOpen(os::ShellVerb::Default, os::OpenerFolder(folder)); }

private:
  TRUN_FORM& form_;
  TConverterSession& session_;
  const TConversionPlan& plan_;  // the run's plan, which outlives the host
};

void TRUN_FORM::RunConversion() {
  Session.Flags.ConversionRunning = true;
  Session.Message.AnswerYesToAll = false;
  LastTally = {};
  // Whichever way the run ends, also by a failure that escapes it, the dialog is usable again.
  struct EndGuard {
    TRUN_FORM& form;
    ~EndGuard() {
      form.setEnabled(true);
      ui::SetCursor(&form, ui::TCursor::crDefault);
      form.Session.Flags.ConversionRunning = false;
    }
  } guard{*this};
  const TConversionPlan plan = ReadPlan();
  Host host(*this, plan);
  TConversionRun run(plan, Session.Video, Video(), Session.Windows.Form1->save_image, host);
  try {
    LastTally = run.Run();
  } catch (...) {
    // The dialog stays open after a failure, for the user to mend its cause and press Run again.
    // That run must start at the selection's start, as the main window's Run made this one do,
    // not where this run left the video.
    try {
      Video().SeekVideoTo(Session.Video.RangeStart);
    } catch (const std::exception&) {
      // The failure that ended the run is the one to tell.
    }
    throw;
  }
}
