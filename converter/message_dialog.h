#pragma once
// Asking the user through the message dialog: centres it on the caller's window, sets the mode and
// the text, and shows it modally. The answer is then in AnswerOK, AnswerYesToAll and AnswerCancel.
#include <QString>

class TForm;
class Tsure_Form;

void AskMessageDialog(Tsure_Form& dialog, const TForm& caller, int mode, const QString& text);
