#pragma once
// Tsure_Form, the converter's one message dialog. A caller centres it on its own window, sets the
// session's MessageMode (TMessageMode, message_dialog.h) and MessageText, shows it modally and reads
// the answer from the three flags (AskMessageDialog does all of it). OK gives AnswerOK; Yes to all
// gives AnswerOK and AnswerYesToAll; Cancel gives AnswerCancel; No and the close button give none.
// The answer is taken when the left or middle mouse button comes up on an answer button.
#include <QString>

#include <cstdint>

#include "controls/qor_button.h"
#include "controls/qor_image.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"

struct TConverterSession;

class Tsure_Form : public TForm {
public:
  // answerCells: the picture control holding the 300 × 261 sheet of answer-button cells (the
  // main window's main_button3); it must outlive the dialog.
  // session: the program's one session, which holds what to ask and the answer.
  Tsure_Form(TConverterSession& session, const TImage& answerCells);

  TConverterSession& Session;

  TImage* Image1;
  TLabel* Label1;
  TQorImage* OK_button;
  TQorImage* cancel_button;
  TQorImage* YESALL_button;
  TQorImage* NO_button;
  TQorButton* QorButton2;

  void FormCreate();
  void FormActivate();
  void Image1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void QorButton2Click(QObject* sender);

  void OK_buttonMouseEnter(QObject* sender);
  void OK_buttonMouseLeave(QObject* sender);
  void OK_buttonMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void OK_buttonMouseUp(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void cancel_buttonMouseEnter(QObject* sender);
  void cancel_buttonMouseLeave(QObject* sender);
  void cancel_buttonMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void cancel_buttonMouseUp(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void YESALL_buttonMouseEnter(QObject* sender);
  void YESALL_buttonMouseLeave(QObject* sender);
  void YESALL_buttonMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void YESALL_buttonMouseUp(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void NO_buttonMouseEnter(QObject* sender);
  void NO_buttonMouseLeave(QObject* sender);
  void NO_buttonMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void NO_buttonMouseUp(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);

  // The dialog's drawn size, which a text too long for it makes taller (never wider).
  static constexpr int kWidth = 363, kHeight = 197;
  // Top of each answer button's row in the cell sheet.
  static constexpr int kOkRow = 58, kCancelRow = 87, kYesToAllRow = 174, kNoRow = 203;
  static constexpr int kCellWidth = 75, kCellHeight = 29;
  enum Column { Normal = 0, Hover = 75, Pressed = 150 };

private:
  // Breaks the text to the dialog's width and makes the dialog as tall as the text needs, within
  // the screen, keeping its centre where the caller put it.
  void FitText();
  void CopyCell(TQorImage* button, int rowTop, Column column);
  bool AnswerButton(ui::TMouseButton button) const { return button != ui::TMouseButton::mbRight; }
  void Answer(bool ok, bool yesToAll, bool cancel);

  const TImage& answerCells_;
  QImage background_;  // as drawn, kWidth × kHeight
};
