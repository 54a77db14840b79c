#include "program_entry.h"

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

void DestroyConverterForms() {
  for (TForm** form : {&Form3, reinterpret_cast<TForm**>(&sure_Form), reinterpret_cast<TForm**>(&logo_flash),
                       &about_form, &RUN_FORM}) {
    delete *form;
    *form = nullptr;
  }
  delete Form1;
  Form1 = nullptr;
}

int RunConverter(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle(QStringLiteral("Tarnivo"));
  CreateConverterForms();
  ShowSplash();
  int rc = app.Run();
  DestroyConverterForms();
  return rc;
}
