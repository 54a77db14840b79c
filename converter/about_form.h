#pragma once
// Tabout_form, the about box: a borderless 400 × 234 picture with the version number and a link to
// the maker's web site, shown modally at its own place on the screen and hidden, not freed, when
// closed. Dragged by its background.
#include "controls/qor_button.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"

struct TConverterSession;

class Tabout_form : public TForm {
public:
  // session: the program's one session; it must outlive the window.
  explicit Tabout_form(TConverterSession& session);

  TConverterSession& Session;

  TImage* Image1;
  TLabel* Label6;  // the version number
  TLabel* Label2;  // the link; its caption is the address opened
  TQorButton* QorButton2;

  void FormCreate();
  void Image1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void Label2Click(QObject* sender);
  void QorButton2Click(QObject* sender);

  static constexpr int kDesignedLeft = 417, kDesignedTop = 334;
};
