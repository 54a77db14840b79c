#include "splash_form.h"

#include "form_pictures.h"

int SplashAlpha = 0;
bool SplashFadingOut = false;

Tlogo_flash::Tlogo_flash() {
  setObjectName(QStringLiteral("logo_flash"));
  SetBorderless();
  SetStayOnTop(true);
  SetCaption(QStringLiteral("logo_flash"));
  SetClientSize(390, 217);
  SetAlphaBlend(true);
  SetAlphaBlendValue(0);

  Image1 = new TImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 390, 217);
  Image1->Picture().Assign(FormPicture(QStringLiteral("splash.png")));
  Image1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };
  Image1->OnMouseUp = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseUp(s, b, sh, x, y);
  };

  Timer1.SetEnabled(false);
  Timer1.SetInterval(kTickMs);
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  Timer2.SetEnabled(false);
  Timer2.SetInterval(kHoldMs);
  Timer2.SetOnTimer([this] { Timer2Timer(); });
  OnShow = [this] { FormShow(); };
}

void Tlogo_flash::FormShow() {
  Timer1.SetEnabled(true);
  SplashAlpha = 0;
  SplashFadingOut = false;
}

void Tlogo_flash::StartHold() {
  SplashAlpha = 255;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(true);
  SetAlphaBlendValue(255);
}

void Tlogo_flash::Timer1Timer() {
  if (SplashAlpha > 255) {
    StartHold();
    return;
  }
  SetAlphaBlendValue(SplashAlpha);
  SplashAlpha += SplashFadingOut ? -kFadeOutStep : kFadeInStep;
  if (SplashAlpha < 0) Close();
}

void Tlogo_flash::Timer2Timer() {
  SplashFadingOut = true;
  Timer2.SetEnabled(false);
  Timer1.SetEnabled(true);
}

void Tlogo_flash::SkipOrEndHold() {
  if (Timer1.Enabled() && !SplashFadingOut) {
    StartHold();
  } else if (Timer2.Enabled()) {
    SplashFadingOut = true;
    Timer2.SetEnabled(false);
    Timer1.SetEnabled(true);
  }
}

void Tlogo_flash::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { SkipOrEndHold(); }

void Tlogo_flash::Image1MouseUp(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { SkipOrEndHold(); }
