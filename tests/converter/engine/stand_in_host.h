#pragma once
// The host of a conversion run without a window: a scripted user answers the questions in turn
// and may press the stop button, and whatever the run showed, reported or asked for is kept for
// the test to read. It stands where the settings dialog stands in the program.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_host.h"

namespace conversion_test {

struct AskedQuestion {
  TMessageMode Mode;
  std::string Text;
  std::string Hint;
};

class StandInHost : public TConversionHost {
public:
  TAnswer Ask(TMessageMode mode, const std::string& text, const std::string& hint) override {
    Asked.push_back({mode, text, hint});
    // No answer left: the question is closed, which answers as No does.
    Last = Answers.empty() ? TAnswer::None : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    return Last;
  }
  TAnswer LastAnswer() const override { return Last; }

  void SetProgressRange(int minimum, int maximum) override { Ranges.emplace_back(minimum, maximum); }
  void SetProgress(int value) override {
    Progress = value;
    if (StopAtProgress > 0 && value >= StopAtProgress) stopPressed_ = true;
  }

  // The stop button is pressed while the run keeps the windows alive.
  void Pump() override {
    ++Pumps;
    if (stopPressed_ && stoppable_) {
      cancelled_ = true;
      stopPressed_ = false;
    }
  }
  void PumpFor(int milliseconds) override {
    PumpedFor.push_back(milliseconds);
    Pump();
  }

  void StartStoppable() override {
    stoppable_ = true;
    cancelled_ = false;
  }
  bool Cancelled() const override { return cancelled_; }
  void EnableDialog(bool enabled) override { Enabled.push_back(enabled); }
  void ShowHourglass(bool shown) override { Hourglass = shown; }

  void ReportFolderProblem(TFolderProblem problem) override { FolderProblems.push_back(problem); }
  void ReportUnwritten(const TConversionTally& tally) override { Unwritten.push_back(tally); }
  void ReportMissingFrames(const TConversionTally& tally) override { Missing.push_back(tally); }
  void ReportSizeTooSmall() override { ++SizeTooSmall; }
  void OpenFolder(const std::string& folder) override { Opened.push_back(folder); }

  // The texts asked, in turn.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const AskedQuestion& q : Asked) texts.push_back(q.Text);
    return texts;
  }
  // Forgets what was asked and reported; the last answer stays, as the dialog's does.
  void ClearRecords() {
    Asked.clear();
    FolderProblems.clear();
    Unwritten.clear();
    Missing.clear();
    Opened.clear();
    Enabled.clear();
    Ranges.clear();
    PumpedFor.clear();
  }

  std::deque<TAnswer> Answers;  // the user's answers, in turn
  TAnswer Last = TAnswer::None;  // the answer of the last question shown, by this run or before it
  int StopAtProgress = 0;        // above 0: the stop is pressed once the progress shows this value

  std::vector<AskedQuestion> Asked;
  std::vector<std::pair<int, int>> Ranges;
  int Progress = 0;
  int Pumps = 0;
  std::vector<int> PumpedFor;
  std::vector<bool> Enabled;
  bool Hourglass = false;
  std::vector<TFolderProblem> FolderProblems;
  std::vector<TConversionTally> Unwritten;
  std::vector<TConversionTally> Missing;
  int SizeTooSmall = 0;
  std::vector<std::string> Opened;

private:
  bool stoppable_ = false;
  bool stopPressed_ = false;
  bool cancelled_ = false;
};

}  // namespace conversion_test
