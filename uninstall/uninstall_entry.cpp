/*
 * Builds the application and its window from this run, then runs the message loop unless creating
 * the window already ended the program.
 */
#include "uninstall_entry.h"

#include "ui/application.h"
#include "uninstall_form.h"

int RunUninstall(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Tarnivo Uninstall"));
  auto* form = app.CreateForm<uninstall::TForm1>(uninstall::CurrentRun(argc, argv));
  // The window's creation may already have ended the run, for example by declining or by starting
  // the copy; then no loop runs and 0 is returned.
  int rc = form->Ended() ? 0 : app.Run();
  delete form;
  return rc;
}
