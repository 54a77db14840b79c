#pragma once
// What a conversion run asks of the window it runs under (the settings dialog): questions and
// their answers, the progress bar, the message pump, the stop request, and the failures the user
// is told of. The run knows no window beyond this.
#include <string>

#include "engine/conversion_tally.h"
#include "engine/message_answer.h"

// Why a run could not start with the typed folder: none typed, a text that names no folder (a
// relative folder in a working folder that is gone), or a folder that cannot be used.
enum class TFolderProblem { NoneTyped, NotFound, Unusable };

class TConversionHost {
public:
  virtual ~TConversionHost() = default;

  // Asks and waits for the answer. A hint that is not empty is shown on the question's text while
  // it is asked (a long file name cut short in the text).
  virtual TAnswer Ask(TMessageMode mode, const std::string& text, const std::string& hint = {}) = 0;
  // The answer of the last question shown, by this run or before it.
  virtual TAnswer LastAnswer() const = 0;

  virtual void SetProgressRange(int minimum, int maximum) = 0;
  virtual void SetProgress(int value) = 0;

  // Keeps the windows alive: once, or for a time (which is waited in full).
  virtual void Pump() = 0;
  virtual void PumpFor(int milliseconds) = 0;

  // From StartStoppable on, the dialog's buttons ask the run to stop; Cancelled tells whether one
  // did. Before it, a request of an earlier run is forgotten.
  virtual void StartStoppable() = 0;
  virtual bool Cancelled() const = 0;
  // The end of a run is not stoppable: the dialog is disabled meanwhile.
  virtual void EnableDialog(bool enabled) = 0;
  virtual void ShowHourglass(bool shown) = 0;

  // Failures reach the dialog as values; the dialog turns them into the program's messages.
  virtual void ReportFolderProblem(TFolderProblem problem) = 0;
  virtual void ReportUnwritten(const TConversionTally& tally) = 0;
  virtual void ReportMissingFrames(const TConversionTally& tally) = 0;
  // The output size is below 1 × 1: no picture could be made at it.
  virtual void ReportSizeTooSmall() = 0;

  // The folder shown to the user on the desktop (the answer OK to the finish question).
  virtual void OpenFolder(const std::string& folder) = 0;
};
