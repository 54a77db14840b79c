/*
 * Starts the setup: builds the application, hands the wizard the embedded payload, runs the loop
 * and returns its result.
 */
#include "setup_entry.h"

#include "payload.h"
#include "setup_form.h"
#include "ui/application.h"

int RunSetup(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Setup-TARNIVO"));
  auto* form = app.CreateForm<setup::TForm1>(setup::EmbeddedPayload());
  int rc = app.Run();
  delete form;
  return rc;
}
