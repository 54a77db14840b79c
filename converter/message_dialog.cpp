#include "message_dialog.h"

#include "message_form.h"
#include "session_state.h"
#include "ui/screen.h"

void AskMessageDialog(Tsure_Form& dialog, const TForm& caller, int mode, const QString& text) {
  dialog.SetLeft(ui::CentredOrigin(caller.Left(), caller.Width(), dialog.Width()));
  dialog.SetTop(ui::CentredOrigin(caller.Top(), caller.Height(), dialog.Height()));
  dialog.Session.MessageMode = mode;
  dialog.Session.MessageText = text;
  // A visible window cannot be shown modally.
  dialog.Hide();
  dialog.ShowModal();
}
