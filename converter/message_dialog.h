#pragma once
// Asking the user through the message dialog: centres it on the caller's window, sets the mode and
// the text, and shows it modally. The answer comes back as the result; the session's AnswerOK,
// AnswerYesToAll and AnswerCancel hold it too until the next question.
#include <QString>

#include <cstdint>

class TForm;
class Tsure_Form;
struct TMessageState;

// The dialog's button layouts.
enum class TMessageMode : std::int32_t {
  OkCancel = 0,            // OK and Cancel
  OkOnly = 1,              // OK alone
  OkYesToAllNoCancel = 2,  // OK, Yes to all, No and Cancel
};

// How a question was answered. No and the dialog's close button both give None.
enum class TAnswer { None, OK, YesToAll, Cancel };

// OK or Yes to all: what the AnswerOK flag says.
inline bool AnswersOK(TAnswer answer) { return answer == TAnswer::OK || answer == TAnswer::YesToAll; }

// The answer that the flags hold: the last question's, asked now or earlier.
TAnswer AnswerOf(const TMessageState& message);

TAnswer AskMessageDialog(Tsure_Form& dialog, const TForm& caller, TMessageMode mode, const QString& text);
