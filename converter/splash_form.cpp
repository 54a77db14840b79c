/*
 * Runs the splash's fade. Showing the form starts the tick timer from opacity 0. Each tick moves
 * the opacity, kept in the session's Splash state, up by 15 or down by 10. Reaching full opacity
 * hands over to the hold timer, and when that expires the fade turns downward. The form closes
 * once the opacity falls below zero. Mouse presses and releases shorten the fade-in and the hold.
 */
#include "splash_form.h"

#include "form_pictures.h"
#include "session_state.h"

Tlogo_flash::Tlogo_flash(TConverterSession& session) : Session(session) {
  setObjectName(QStringLiteral("logo_flash"));
  // A splash window of the program: the desktop gives it no task-bar entry and no title bar.
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::SplashScreen);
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
  // The fade restarts from transparent on every show, since the state lives in the session rather
  // than the form.
  Session.Splash.SplashAlpha = 0;
  Session.Splash.SplashFadingOut = false;
}

void Tlogo_flash::StartHold() {
  Session.Splash.SplashAlpha = 255;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(true);
  SetAlphaBlendValue(255);
}

void Tlogo_flash::Timer1Timer() {
  // Fade-in shows 0, 15, …, 255. The step after 255 gives 270, so the following tick starts the
  // hold.
  if (Session.Splash.SplashAlpha > 255) {
    StartHold();
    return;
  }
  SetAlphaBlendValue(Session.Splash.SplashAlpha);
  Session.Splash.SplashAlpha += Session.Splash.SplashFadingOut ? -kFadeOutStep : kFadeInStep;
  // Fade-out shows 255, 245, …, 5. The next step gives -5, and the form closes in that same tick.
  if (Session.Splash.SplashAlpha < 0) Close();
}

void Tlogo_flash::Timer2Timer() {
  Session.Splash.SplashFadingOut = true;
  Timer2.SetEnabled(false);
  Timer1.SetEnabled(true);
}

void Tlogo_flash::SkipOrEndHold() {
  // The first branch runs only during fade-in. During fade-out neither test holds, so a click does
  // nothing. In one click, the press skips the fade-in and the release then ends the hold.
  if (Timer1.Enabled() && !Session.Splash.SplashFadingOut) {
    StartHold();
  } else if (Timer2.Enabled()) {
    Session.Splash.SplashFadingOut = true;
    Timer2.SetEnabled(false);
    Timer1.SetEnabled(true);
  }
}

void Tlogo_flash::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { SkipOrEndHold(); }

void Tlogo_flash::Image1MouseUp(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { SkipOrEndHold(); }
