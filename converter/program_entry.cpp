/*
 * Starts the converter: makes the application and the one session, creates the windows in a fixed
 * order, shows the splash modally and frees it, runs the message loop, then frees the windows that
 * are left. Each window is recorded in the session's Windows, and each pointer there is set to
 * null when its window is freed.
 */
#include "program_entry.h"

#include <QIcon>

#include "about_form.h"
#include "effect_panel.h"
#include "main_form.h"
#include "message_form.h"
#include "run_form.h"
#include "session_state.h"
#include "splash_form.h"
#include "ui/application.h"
#include "ui/screen.h"

void CreateConverterForms(TConverterSession& session) {
  TApplication* app = Application();
  session.Windows.Form1 = app->CreateForm<TForm1>(session);
  session.Windows.RUN_FORM = app->CreateForm<TRUN_FORM>(session);
  session.Windows.about_form = app->CreateForm<Tabout_form>(session);
  session.Windows.logo_flash = app->CreateForm<Tlogo_flash>(session);
  // The message dialog takes the main window's answer-cell picture, so Form1 must already exist at
  // this point.
  session.Windows.sure_Form = app->CreateForm<Tsure_Form>(session, *session.Windows.Form1->main_button3);
  session.Windows.Form3 = app->CreateForm<TForm3>(session);
}

void ShowSplash(TConverterSession& session) {
  Tlogo_flash*& splash = session.Windows.logo_flash;
  if (!splash) return;
  splash->SetLeft(ui::ScreenWidth() / 2 - splash->Width() / 2);
  splash->SetTop(ui::ScreenHeight() / 2 - splash->Height() / 2);
  // Shown before any other window, so it belongs to none.
  splash->ShowModal();
  delete splash;
  splash = nullptr;
}

namespace {
template <class T>
void Free(T*& form) {
  delete form;
  form = nullptr;
}
}  // namespace

void DestroyConverterForms(TConverterSession& session) {
  // The message dialog reads the main window's answer cells, so it goes first.
  Free(session.Windows.Form3);
  Free(session.Windows.sure_Form);
  Free(session.Windows.logo_flash);
  Free(session.Windows.about_form);
  Free(session.Windows.RUN_FORM);
  Free(session.Windows.Form1);
}

int RunConverter(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Tarnivo"));
  app.setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
  TConverterSession session;
  CreateConverterForms(session);
  ShowSplash(session);
  // The windows outlive the message loop and are freed while the application object still exists.
  int rc = app.Run();
  DestroyConverterForms(session);
  return rc;
}
