/*
 * Asks one question through the message dialog and reduces the session's three answer flags to a
 * single TAnswer.
 */
#include "message_dialog.h"

#include "message_form.h"
#include "session_state.h"
#include "ui/screen.h"

// Cancel outranks Yes to all, which outranks OK, so Yes to all, which also sets AnswerOK, still
// reads as YesToAll; with no flag set, as after No or the close button, the answer is None.
TAnswer AnswerOf(const TMessageState& message) {
  if (message.AnswerCancel) return TAnswer::Cancel;
  if (message.AnswerYesToAll) return TAnswer::YesToAll;
  return message.AnswerOK ? TAnswer::OK : TAnswer::None;
}

TAnswer AskMessageDialog(Tsure_Form& dialog, const TForm& caller, TMessageMode mode, const QString& text,
                         const QString& hint) {
  dialog.SetLeft(ui::CentredOrigin(caller.Left(), caller.Width(), dialog.Width()));
  dialog.SetTop(ui::CentredOrigin(caller.Top(), caller.Height(), dialog.Height()));
  TMessageState& message = dialog.Session.Message;
  message.MessageMode = mode;
  message.MessageText = text;
  const bool hinted = !hint.isEmpty();
  if (hinted) {
    dialog.Label1->SetHint(hint);
    dialog.Label1->SetShowHint(true);
  }
  // A visible window cannot be shown modally.
  dialog.Hide();
  dialog.ShowModal(&caller);
  // The hint is turned off once the modal showing returns, so a later question asked without a
  // hint shows none.
  if (hinted) dialog.Label1->SetShowHint(false);
  return AnswerOf(message);
}
