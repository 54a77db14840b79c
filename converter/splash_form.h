#pragma once
// Tlogo_flash, the splash: a borderless, always-on-top 390 × 217 picture that fades in, holds at
// full opacity for two seconds and fades out, then closes itself. A press or release of any mouse
// button skips the fade-in, or ends the hold early.
#include "ui/form.h"
#include "ui/image.h"
#include "ui/timer.h"

struct TConverterSession;

class Tlogo_flash : public TForm {
public:
  static constexpr int kFadeInStep = 15;
  static constexpr int kFadeOutStep = 10;
  static constexpr int kTickMs = 30;
  static constexpr int kHoldMs = 2000;

  // session: the program's one session (its SplashAlpha and SplashFadingOut drive the fade).
  explicit Tlogo_flash(TConverterSession& session);

  TConverterSession& Session;

  TImage* Image1;
  TTimer Timer1;  // the fade tick
  TTimer Timer2;  // the hold

  void FormShow();
  void Timer1Timer();
  void Timer2Timer();
  void Image1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void Image1MouseUp(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);

private:
  void SkipOrEndHold();
  void StartHold();
};
