/*
 * Builds the message dialog and drives its answer buttons. Each showing clears the answer flags,
 * copies each button's normal cell from the shared answer-cell sheet, places only the buttons of
 * the session's MessageMode and sets the text, after which FitText grows the window, its
 * background and its region to the text. Mouse enter, leave, down and up swap a button's picture
 * between the sheet's normal, hover and pressed columns. A mouse-up records the answer in the
 * session's three flags and closes the dialog, which ends the caller's modal wait.
 */
#include "message_form.h"

#include <QPainter>

#include <algorithm>

#include "form_pictures.h"
#include "session_state.h"
#include "ui/fonts.h"
#include "ui/screen.h"
#include "ui/window_region.h"

namespace {
// With kTextRightMargin this gives the label a wrap width of 363 − 56 − 20 = 287 pixels.
constexpr int kLabelLeft = 56, kLabelTop = 70;
// The text ends this far from the right edge and above the answer band.
constexpr int kTextRightMargin = 20;
// Below this line of the drawn dialog lie kHeight − kTextBottom = 67 pixels for the answer band, a
// band FitText keeps at any height.
constexpr int kTextBottom = 130;
// The buttons' top in the dialog as drawn; FitText moves them down by whatever height it adds.
constexpr int kButtonTop = 148;
// A row of the background's plain panel between the notice sign and the answer band: a taller
// dialog repeats it.
constexpr int kStretchRow = 110;

// The background at the given height: the drawn picture with its plain row repeated.
QImage TallerBackground(const QImage& drawn, int height) {
  // A height no greater than the picture's own needs no stretching, and the picture is returned as
  // it is.
  if (height <= drawn.height()) return drawn;
  const int extra = height - drawn.height();
  // Rows above kStretchRow are copied as they are, row kStretchRow is repeated extra times, then
  // the picture from kStretchRow down follows; a height of 237 from 197 repeats row 110 forty
  // times and puts the lower part at 150.
  QImage tall(drawn.width(), height, QImage::Format_RGB32);
  QPainter p(&tall);
  p.drawImage(QPoint(0, 0), drawn, QRect(0, 0, drawn.width(), kStretchRow));
  for (int y = 0; y < extra; ++y)
    p.drawImage(QPoint(0, kStretchRow + y), drawn, QRect(0, kStretchRow, drawn.width(), 1));
  p.drawImage(QPoint(0, kStretchRow + extra), drawn, QRect(0, kStretchRow, drawn.width(), drawn.height() - kStretchRow));
  return tall;
}

// Every answer button starts at x 0 on the button row, one cell in size; FormActivate moves the
// shown ones along the row.
TQorImage* AnswerImage(QWidget* parent, const char* name) {
  auto* b = new TQorImage(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(0, kButtonTop, Tsure_Form::kCellWidth, Tsure_Form::kCellHeight);
  return b;
}
}  // namespace

// Only a reference to the cell sheet is kept, so every cell copy reads the sheet as it is then.
Tsure_Form::Tsure_Form(TConverterSession& session, const TImage& answerCells)
    : Session(session), answerCells_(answerCells) {
  setObjectName(QStringLiteral("sure_Form"));
  SetBorderless();
  SetClientSize(kWidth, kHeight);
  setStyleSheet(FormStyleSheet());

  Image1 = new TImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, kWidth, kHeight);
  Image1->Picture().Assign(FormPicture(QStringLiteral("message_background.png")));
  // The background as drawn is kept so that every regrowth stretches the original and not an
  // already taller copy.
  background_ = Image1->Picture().Image();
  Image1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };

  Label1 = new TLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(ui::SansFont(12));
  Label1->SetTransparent(true);
  Label1->move(kLabelLeft, kLabelTop);
  Label1->SetWrapWidth(kWidth - kLabelLeft - kTextRightMargin);
  Label1->SetCaption(QString());

  OK_button = AnswerImage(this, "OK_button");
  cancel_button = AnswerImage(this, "cancel_button");
  YESALL_button = AnswerImage(this, "YESALL_button");
  NO_button = AnswerImage(this, "NO_button");

  QorButton2 = new TQorButton(this);
  QorButton2->setObjectName(QStringLiteral("QorButton2"));
  QorButton2->setGeometry(306, 1, 45, 19);
  QorButton2->LoadPicture(FormPicture(QStringLiteral("close_button.png")));
  QorButton2->SetAni(true);
  // The close button sets no flag, so after FormActivate has cleared them the question's answer
  // reads as None.
  QorButton2->OnClick = [this](QObject* s) { QorButton2Click(s); };

  using B = ui::TMouseButton;
  using S = ui::TShiftState;
  OK_button->OnMouseEnter = [this](QObject* s) { OK_buttonMouseEnter(s); };
  OK_button->OnMouseLeave = [this](QObject* s) { OK_buttonMouseLeave(s); };
  OK_button->OnMouseDown = [this](QObject* s, B b, S sh, int x, int y) { OK_buttonMouseDown(s, b, sh, x, y); };
  OK_button->OnMouseUp = [this](QObject* s, B b, S sh, int x, int y) { OK_buttonMouseUp(s, b, sh, x, y); };
  cancel_button->OnMouseEnter = [this](QObject* s) { cancel_buttonMouseEnter(s); };
  cancel_button->OnMouseLeave = [this](QObject* s) { cancel_buttonMouseLeave(s); };
  cancel_button->OnMouseDown = [this](QObject* s, B b, S sh, int x, int y) { cancel_buttonMouseDown(s, b, sh, x, y); };
  cancel_button->OnMouseUp = [this](QObject* s, B b, S sh, int x, int y) { cancel_buttonMouseUp(s, b, sh, x, y); };
  YESALL_button->OnMouseEnter = [this](QObject* s) { YESALL_buttonMouseEnter(s); };
  YESALL_button->OnMouseLeave = [this](QObject* s) { YESALL_buttonMouseLeave(s); };
  YESALL_button->OnMouseDown = [this](QObject* s, B b, S sh, int x, int y) { YESALL_buttonMouseDown(s, b, sh, x, y); };
  YESALL_button->OnMouseUp = [this](QObject* s, B b, S sh, int x, int y) { YESALL_buttonMouseUp(s, b, sh, x, y); };
  NO_button->OnMouseEnter = [this](QObject* s) { NO_buttonMouseEnter(s); };
  NO_button->OnMouseLeave = [this](QObject* s) { NO_buttonMouseLeave(s); };
  NO_button->OnMouseDown = [this](QObject* s, B b, S sh, int x, int y) { NO_buttonMouseDown(s, b, sh, x, y); };
  NO_button->OnMouseUp = [this](QObject* s, B b, S sh, int x, int y) { NO_buttonMouseUp(s, b, sh, x, y); };

  // Each showing is an activation: the answers are cleared and the buttons laid out anew.
  OnShow = [this] { FormActivate(); };
  // Runs once, after every control exists, so the window region and the answer state are set
  // before the first showing.
  FormCreate();
}

void Tsure_Form::FormCreate() {
  SetWindowRgn(ui::StandardWindowRegion(Width(), Height()));
  // Until the first question the dialog holds no answer and is in OK and Cancel mode.
  Session.Message.AnswerOK = Session.Message.AnswerYesToAll = Session.Message.AnswerCancel = false;
  Session.Message.MessageMode = TMessageMode::OkCancel;
}

// The Column values are x offsets in the sheet, so a cell is the 75 × 29 rectangle at (column,
// rowTop); Cancel hovered is read from (75, 87). A button's picture gets its own bitmap on the
// first copy, and Changed has the control redraw it.
void Tsure_Form::CopyCell(TQorImage* button, int rowTop, Column column) {
  TPicture& picture = button->Picture();
  if (picture.Empty()) picture.SetBitmap(NewBitmap(kCellWidth, kCellHeight));
  CopyRect(picture.Bitmap(), QRect(0, 0, kCellWidth, kCellHeight), answerCells_.Picture().Image(),
           QRect(column, rowTop, kCellWidth, kCellHeight));
  picture.Changed();
}

void Tsure_Form::FormActivate() {
  // Clearing the flags at each showing makes a dialog closed without an answer report None instead
  // of the previous question's answer.
  Session.Message.AnswerOK = Session.Message.AnswerYesToAll = Session.Message.AnswerCancel = false;
  CopyCell(OK_button, kOkRow, Normal);
  CopyCell(cancel_button, kCancelRow, Normal);
  CopyCell(YESALL_button, kYesToAllRow, Normal);
  CopyCell(NO_button, kNoRow, Normal);
  // All four are hidden first, so a mode never shows a button left over from the previous mode.
  for (TQorImage* b : {OK_button, cancel_button, YESALL_button, NO_button}) b->hide();
  auto showAt = [](TQorImage* b, int left) {
    b->move(left, b->y());
    b->show();
  };
  switch (Session.Message.MessageMode) {
    case TMessageMode::OkCancel:
      // OK and Cancel sit at 96 and 192 and OK alone at 142; the four-answer row steps from 32 by
      // 75, the cell width.
      showAt(OK_button, 96);
      showAt(cancel_button, 192);
      break;
    case TMessageMode::OkOnly:
      showAt(OK_button, 142);
      break;
    case TMessageMode::OkYesToAllNoCancel:
      showAt(OK_button, 32);
      showAt(YESALL_button, 107);
      showAt(NO_button, 182);
      showAt(cancel_button, 257);
      break;
    // An unlisted mode leaves every button hidden and skips both the new caption and FitText.
    default:
      return;  // no answer button, and the label keeps its text
  }
  Label1->SetCaption(Session.Message.MessageText);
  FitText();
}

void Tsure_Form::FitText() {
  const int textHeight = Label1->sizeHint().height();
  const int screenHeight = ui::ScreenHeight();
  // The height needed is the label's top, the text and the 67-pixel band; a text 100 pixels high
  // needs 70 + 100 + 67 = 237, so extra is 40, while any text up to 60 pixels keeps the drawn 197.
  int height = std::max(kHeight, kLabelTop + textHeight + (kHeight - kTextBottom));
  // On a screen of known height the dialog is kept no taller than the screen, though never shorter
  // than drawn; a screen height of 0 or less skips the cap.
  if (screenHeight > 0) height = std::min(height, std::max(kHeight, screenHeight));
  const int extra = height - kHeight;
  // What does not fit even so is cut at the answer band rather than drawn over the buttons.
  Label1->resize(Label1->width(), std::min(textHeight, kTextBottom + extra - kLabelTop));
  // When the height is already the window's, only the label needed sizing; a short text at the
  // drawn height stops here.
  if (height == Height()) return;
  // The centre is taken before the resize, so the grown dialog stays centred where the caller
  // placed it.
  const int centre = Top() + Height() / 2;
  SetClientSize(kWidth, height);
  Image1->setGeometry(0, 0, kWidth, height);
  Image1->Picture().SetBitmap(TallerBackground(background_, height));
  SetWindowRgn(ui::StandardWindowRegion(kWidth, height));
  // Each button keeps its x and moves down by the added height, so the band stays below the text.
  for (TQorImage* b : {OK_button, cancel_button, YESALL_button, NO_button}) b->move(b->x(), kButtonTop + extra);
  int top = centre - height / 2;
  // On a known screen the top is held between 0 and the screen height minus the dialog's, so a
  // grown dialog never starts above or ends below the screen.
  if (screenHeight > 0) top = std::clamp(top, 0, std::max(0, screenHeight - height));
  SetTop(top);
}

// A press on the background drags the borderless dialog.
void Tsure_Form::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { DragMove(); }

void Tsure_Form::QorButton2Click(QObject*) { Close(); }

// All three flags are set together so no flag from an earlier question survives; Close ends the
// modal showing, after which AskMessageDialog reads them.
void Tsure_Form::Answer(bool ok, bool yesToAll, bool cancel) {
  Session.Message.AnswerOK = ok;
  Session.Message.AnswerYesToAll = yesToAll;
  Session.Message.AnswerCancel = cancel;
  Close();
}

void Tsure_Form::OK_buttonMouseEnter(QObject*) { CopyCell(OK_button, kOkRow, Hover); }
void Tsure_Form::OK_buttonMouseLeave(QObject*) { CopyCell(OK_button, kOkRow, Normal); }
// The pressed cell shows for any button but the right, the same buttons that can answer on
// mouse-up.
void Tsure_Form::OK_buttonMouseDown(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (AnswerButton(b)) CopyCell(OK_button, kOkRow, Pressed);
}
void Tsure_Form::OK_buttonMouseUp(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  // The hover cell comes back because the pointer is still over the button, then the answer is
  // taken and the dialog closes.
  if (!AnswerButton(b)) return;
  CopyCell(OK_button, kOkRow, Hover);
  Answer(true, false, false);
}

void Tsure_Form::cancel_buttonMouseEnter(QObject*) { CopyCell(cancel_button, kCancelRow, Hover); }
void Tsure_Form::cancel_buttonMouseLeave(QObject*) { CopyCell(cancel_button, kCancelRow, Normal); }
void Tsure_Form::cancel_buttonMouseDown(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (AnswerButton(b)) CopyCell(cancel_button, kCancelRow, Pressed);
}
void Tsure_Form::cancel_buttonMouseUp(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (!AnswerButton(b)) return;
  CopyCell(cancel_button, kCancelRow, Hover);
  // Cancel sets AnswerCancel alone.
  Answer(false, false, true);
}

void Tsure_Form::YESALL_buttonMouseEnter(QObject*) { CopyCell(YESALL_button, kYesToAllRow, Hover); }
void Tsure_Form::YESALL_buttonMouseLeave(QObject*) { CopyCell(YESALL_button, kYesToAllRow, Normal); }
void Tsure_Form::YESALL_buttonMouseDown(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (AnswerButton(b)) CopyCell(YESALL_button, kYesToAllRow, Pressed);
}
void Tsure_Form::YESALL_buttonMouseUp(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (!AnswerButton(b)) return;
  CopyCell(YESALL_button, kYesToAllRow, Hover);
  // Yes to all sets AnswerOK as well as AnswerYesToAll.
  Answer(true, true, false);
}

void Tsure_Form::NO_buttonMouseEnter(QObject*) { CopyCell(NO_button, kNoRow, Hover); }
void Tsure_Form::NO_buttonMouseLeave(QObject*) { CopyCell(NO_button, kNoRow, Normal); }
void Tsure_Form::NO_buttonMouseDown(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (AnswerButton(b)) CopyCell(NO_button, kNoRow, Pressed);
}
void Tsure_Form::NO_buttonMouseUp(QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
  if (!AnswerButton(b)) return;
  CopyCell(NO_button, kNoRow, Hover);
  // No sets no flag, the same answer the close button gives.
  Answer(false, false, false);
}
