#pragma once
// Asking the user through the message dialog: centres it on the caller's window, sets the mode and
// the text, and shows it modally. The answer comes back as the result; the session's AnswerOK,
// AnswerYesToAll and AnswerCancel hold it too until the next question.
#include <QString>

#include "engine/message_answer.h"

class TForm;
class Tsure_Form;
struct TMessageState;

// The answer that the flags hold: the last question's, asked now or earlier.
TAnswer AnswerOf(const TMessageState& message);

// A hint that is not empty is shown on the question's text while the question is up: the whole
// name where the question shows it cut short (OverwriteQuestion).
TAnswer AskMessageDialog(Tsure_Form& dialog, const TForm& caller, TMessageMode mode, const QString& text,
                         const QString& hint = {});
