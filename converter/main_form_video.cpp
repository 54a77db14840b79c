// The main window's video session: open, play, pause, stop, the frame steps and seeking.
#include "main_form.h"
#include "session_state.h"

void TForm1::PLAY_BUTTONClick(QObject*) {}

void TForm1::PAUSE_BUTTONClick(QObject*) {
  Session.Stopped = true;
  Timer1.SetEnabled(false);
}
