#include "program_entry.h"

#include <QIcon>

#include "forms.h"
#include "main_form.h"
#include "message_form.h"
#include "splash_form.h"
#include "ui/application.h"
#include "ui/screen.h"

TForm1* Form1 = nullptr;
TForm* RUN_FORM = nullptr;
TForm* about_form = nullptr;
Tlogo_flash* logo_flash = nullptr;
Tsure_Form* sure_Form = nullptr;
TForm* Form3 = nullptr;

void CreateConverterForms() {
  TApplication* app = Application();
  Form1 = app->CreateForm<TForm1>();
  logo_flash = app->CreateForm<Tlogo_flash>();
  sure_Form = app->CreateForm<Tsure_Form>(*Form1->main_button3);
}

void ShowSplash() {
  if (!logo_flash) return;
  logo_flash->SetLeft(ui::ScreenWidth() / 2 - logo_flash->Width() / 2);
  logo_flash->SetTop(ui::ScreenHeight() / 2 - logo_flash->Height() / 2);
  logo_flash->ShowModal();
  delete logo_flash;
  logo_flash = nullptr;
}

namespace {
template <class T>
void Free(T*& form) {
  delete form;
  form = nullptr;
}
}  // namespace

void DestroyConverterForms() {
  // The message dialog reads the main window's answer cells, so it goes first.
  Free(Form3);
  Free(sure_Form);
  Free(logo_flash);
  Free(about_form);
  Free(RUN_FORM);
  Free(Form1);
}

int RunConverter(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Tarnivo"));
  app.setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
  CreateConverterForms();
  ShowSplash();
  int rc = app.Run();
  DestroyConverterForms();
  return rc;
}
