#pragma once
// The message dialog's button layouts and its answers, as plain values: the conversion run asks
// in these terms through its host, and the dialog (message_dialog.h) shows the question.
#include <cstdint>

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
