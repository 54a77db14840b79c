/*
 * Tests the question dialog Tsure_Form: its shape, which answer buttons each mode shows and where,
 * how presses and releases set the session's answer flags and close it, the hover pictures, and
 * how long or tall texts wrap and grow it. Every showing is modal, so each test queues its checks
 * with a zero-delay timer that runs inside the dialog's event loop and then closes the dialog if
 * the checks left it open. The buttons' pictures are cells of a sheet image assigned in the
 * fixture, which Cell cuts out for comparison. Answers come back only through session_.Message.
 */
#include "message_form.h"

#include <QEnterEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "form_pictures.h"
#include "message_dialog.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/screen.h"

namespace {

class MessageDialog : public ::testing::Test, WithTestApp {
protected:
  MessageDialog() {
    // The sheet is filled with the answer-button image before the dialog is made on it.
    sheet_.Picture().Assign(FormPicture(QStringLiteral("answer_buttons.png")));
    dialog_ = std::make_unique<Tsure_Form>(session_, sheet_);
  }
  // Shows the dialog modally in the given mode and runs `during` inside the showing; the dialog
  // is closed with its close button afterwards if `during` left it open.
  void Show(int mode, const QString& text, const std::function<void()>& during) {
    session_.Message.MessageMode = static_cast<TMessageMode>(mode);
    session_.Message.MessageText = text;
    // ShowModal does not return until the dialog closes, so the checks are queued to run inside
    // its loop; the references captured stay valid because Show waits for that loop to end.
    QTimer::singleShot(0, [&] {
      during();
      // Closing with the close button when no answer has closed the dialog keeps ShowModal from
      // blocking the test.
      if (dialog_->ModalResult() == mrNone) dialog_->QorButton2Click(dialog_->QorButton2);
    });
    dialog_->ShowModal();
  }
  QImage Cell(int column, int row) const {
    // Cuts one 75x29 button cell at the given x and y and converts it to the buttons' bitmap
    // format, so that a comparison cannot fail on the format alone.
    return sheet_.Picture().Image().copy(column, row, 75, 29).convertToFormat(kBitmapFormat);
  }
  static void Enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &e);
  }
  static void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
  std::tuple<bool, bool, bool> Answers() const { return {session_.Message.AnswerOK, session_.Message.AnswerYesToAll, session_.Message.AnswerCancel}; }

  TConverterSession session_;
  TImage sheet_;
  std::unique_ptr<Tsure_Form> dialog_;
};

}  // namespace

TEST_F(MessageDialog, IsMadeWithItsRegionNoAnswersAndModeZero) {
  session_.Message.MessageMode = TMessageMode::OkYesToAllNoCancel;
  // A non-zero mode and all answers set, to show that creation resets both.
  session_.Message.AnswerOK = session_.Message.AnswerYesToAll = session_.Message.AnswerCancel = true;
  Tsure_Form fresh(session_, sheet_);
  EXPECT_EQ(session_.Message.MessageMode, TMessageMode::OkCancel);
  EXPECT_EQ(Answers(), std::make_tuple(false, false, false));
  EXPECT_EQ(fresh.size(), QSize(363, 197));
  // The region cuts away the left edge and the top-left corner.
  EXPECT_FALSE(fresh.WindowRgn().contains(QPoint(0, 50)));
  EXPECT_FALSE(fresh.WindowRgn().contains(QPoint(1, 1)));
  EXPECT_TRUE(fresh.WindowRgn().contains(QPoint(180, 100)));
  EXPECT_EQ(fresh.QorButton2->geometry(), QRect(306, 1, 45, 19));
  EXPECT_TRUE(fresh.QorButton2->Ani());
  EXPECT_EQ(fresh.QorButton2->Picture().Image().size(), QSize(180, 19));
}

TEST_F(MessageDialog, EachModeShowsItsButtonsInTheirPlaces) {
  const struct {
    int mode;
    int ok, yesToAll, no, cancel;  // left, or -1 when hidden
  } modes[] = {{0, 96, -1, -1, 192}, {1, 142, -1, -1, -1}, {2, 32, 107, 182, 257}, {3, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
  // Modes 0, 1 and 2 show two, one and four buttons on the row at y 148; modes 3 and -1 show none.
  for (const auto& m : modes) {
    // An empty body leaves the dialog open, so Show closes it and the buttons are read as they
    // were last laid out.
    Show(m.mode, "question", [] {});
    const std::pair<TQorImage*, int> buttons[] = {
        {dialog_->OK_button, m.ok}, {dialog_->YESALL_button, m.yesToAll}, {dialog_->NO_button, m.no},
        {dialog_->cancel_button, m.cancel}};
    for (auto [button, left] : buttons) {
      std::string what = button->objectName().toStdString() + " in mode " + std::to_string(m.mode);
      EXPECT_EQ(button->isVisibleTo(dialog_.get()), left >= 0) << what;
      if (left >= 0) {
        EXPECT_EQ(button->geometry(), QRect(left, 148, 75, 29)) << what;
      }
    }
  }
}

TEST_F(MessageDialog, TheReleaseOfAnAnswerButtonSetsTheFlagsAndCloses) {
  const struct {
    // Pointers to members let the table name a button before the dialog's widgets are read.
    TQorImage* Tsure_Form::*button;
    Qt::MouseButton mouse;
    bool ok, yesToAll, cancel;
  } answers[] = {
      {&Tsure_Form::OK_button, Qt::LeftButton, true, false, false},
      {&Tsure_Form::YESALL_button, Qt::LeftButton, true, true, false},
      {&Tsure_Form::NO_button, Qt::LeftButton, false, false, false},
      {&Tsure_Form::cancel_button, Qt::LeftButton, false, false, true},
      {&Tsure_Form::cancel_button, Qt::MiddleButton, false, false, true},
      {&Tsure_Form::OK_button, Qt::MiddleButton, true, false, false},
  };
  // The middle mouse button answers as the left one does; Yes to all also sets AnswerOK, and No
  // sets nothing yet still closes.
  for (const auto& a : answers) {
    TQorImage* button = (*dialog_).*a.button;
    bool closedByAnswer = false;
    Show(2, "overwrite?", [&] {
      QTest::mousePress(button, a.mouse, {}, QPoint(10, 10));
      // While held down, each button shows its pressed cell: x is Tsure_Form::Pressed, and y is 58
      // for OK, 174 for Yes to all, 203 for No and 87 for Cancel.
      EXPECT_EQ(button->Picture().Image(), Cell(Tsure_Form::Pressed, button == dialog_->OK_button ? 58 : button == dialog_->YESALL_button ? 174 : button == dialog_->NO_button ? 203 : 87));
      QTest::mouseRelease(button, a.mouse, {}, QPoint(10, 10));
      // Every answer closes the dialog with mrCancel, so the flags carry the choice, not the modal
      // result.
      closedByAnswer = dialog_->ModalResult() == mrCancel;
    });
    EXPECT_TRUE(closedByAnswer) << button->objectName().toStdString();
    EXPECT_EQ(Answers(), std::make_tuple(a.ok, a.yesToAll, a.cancel)) << button->objectName().toStdString();
  }
}

TEST_F(MessageDialog, TheCloseButtonAnswersNothing) {
  Show(1, "notice", [&] { QTest::mouseClick(dialog_->QorButton2, Qt::LeftButton, {}, QPoint(5, 5)); });
  EXPECT_FALSE(dialog_->Visible());
  EXPECT_EQ(Answers(), std::make_tuple(false, false, false));
}

TEST_F(MessageDialog, TheAnswerIsTakenOnReleaseEvenAfterThePointerLeftTheButton) {
  Show(0, "sure?", [&] {
    QTest::mousePress(dialog_->OK_button, Qt::LeftButton, {}, QPoint(10, 10));
    // The release at (200,-40) lies outside the 75x29 button, yet it still counts.
    QTest::mouseRelease(dialog_->OK_button, Qt::LeftButton, {}, QPoint(200, -40));
  });
  EXPECT_TRUE(session_.Message.AnswerOK);
}

TEST_F(MessageDialog, TheRightButtonChangesNeitherPictureNorAnswer) {
  bool stillOpen = false;
  Show(0, "sure?", [&] {
    QImage before = dialog_->OK_button->Picture().Image();
    // A right press and release neither switches to the pressed cell nor answers, and the dialog
    // stays open until Show closes it.
    QTest::mousePress(dialog_->OK_button, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(dialog_->OK_button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(dialog_->OK_button->Picture().Image(), before);
    stillOpen = dialog_->ModalResult() == mrNone;
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Answers(), std::make_tuple(false, false, false));
}

TEST_F(MessageDialog, ShowingAgainClearsThePreviousAnswers) {
  Show(2, "overwrite?", [&] {
    QTest::mousePress(dialog_->YESALL_button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(dialog_->YESALL_button, Qt::LeftButton, {}, QPoint(10, 10));
  });
  ASSERT_EQ(Answers(), std::make_tuple(true, true, false));
  std::tuple<bool, bool, bool> during;
  // The flags read inside the second showing are already cleared, before any button is pressed.
  Show(2, "overwrite?", [&] { during = Answers(); });
  EXPECT_EQ(during, std::make_tuple(false, false, false));
  EXPECT_EQ(Answers(), std::make_tuple(false, false, false));
}

TEST_F(MessageDialog, HoverShowsTheHoverCellAndLeavingTheNormalOne) {
  Show(0, "sure?", [&] {
    // Normal and Hover choose the cell's x; 87 is the cancel button's y in the sheet.
    EXPECT_EQ(dialog_->cancel_button->Picture().Image(), Cell(Tsure_Form::Normal, 87));
    Enter(dialog_->cancel_button);
    EXPECT_EQ(dialog_->cancel_button->Picture().Image(), Cell(Tsure_Form::Hover, 87));
    Leave(dialog_->cancel_button);
    EXPECT_EQ(dialog_->cancel_button->Picture().Image(), Cell(Tsure_Form::Normal, 87));
  });
}

TEST_F(MessageDialog, AMultiLineTextStartsAtItsPlaceWithItsBlanksKept) {
  // The text uses \r as its line break and starts with blanks, and both must survive.
  QString text = QStringLiteral("       Can not be recognize the video format!\rSecond line");
  Show(1, text, [] {});
  EXPECT_EQ(dialog_->Label1->pos(), QPoint(56, 70));
  EXPECT_EQ(dialog_->Label1->Caption(), text);
  // The label shows the \r as a newline, which gives two lines.
  EXPECT_EQ(dialog_->Label1->text().split('\n').size(), 2);
  EXPECT_TRUE(dialog_->Label1->text().startsWith(QStringLiteral("       Can")));
  // The label is tall enough for two lines, with two pixels allowed for rounding.
  EXPECT_GT(dialog_->Label1->height(), QFontMetrics(dialog_->Label1->font()).height() * 2 - 2);
  EXPECT_EQ(dialog_->Label1->font().pixelSize(), 12);
  EXPECT_TRUE(dialog_->Label1->toolTip().isEmpty());
}

TEST_F(MessageDialog, AnUnknownModeShowsNoButtonAndLeavesTheText) {
  Show(1, "first", [] {});
  // Mode 9 is not a known mode: the second text is not shown and no answer is set.
  Show(9, "second", [] {});
  EXPECT_EQ(dialog_->Label1->Caption(), "first");
  EXPECT_EQ(Answers(), std::make_tuple(false, false, false));
}

TEST_F(MessageDialog, AskingCentresTheDialogOnTheCaller) {
  TForm caller;
  caller.SetClientSize(790, 530);
  caller.move(100, 50);
  QTimer::singleShot(0, [&] {
    // The caller's centre is (100+395, 50+265) = (495, 315); minus half of the 363x197 dialog,
    // rounded down to (181, 98), the dialog stands at (314, 217).
    EXPECT_EQ(dialog_->pos(), QPoint(100 + 395 - 181, 50 + 265 - 98));
    EXPECT_EQ(dialog_->Label1->Caption(), "asked");
    // The close handler is called directly, with no sender.
    dialog_->QorButton2Click(nullptr);
  });
  AskMessageDialog(*dialog_, caller, TMessageMode::OkOnly, "asked");
  EXPECT_EQ(session_.Message.MessageMode, TMessageMode::OkOnly);
  // Closing with the close button leaves AnswerOK false.
  EXPECT_FALSE(session_.Message.AnswerOK);
}

TEST_F(MessageDialog, ALongTextIsBrokenAndTheDialogGrowsSoThatAllOfItShows) {
  const QString folder = QStringLiteral("/home/user/Videos/holiday 2023/the long trip along the coast/day three");
  QString sentence = QStringLiteral("1 output file(s) could not be written:\rclip.gif: Cannot create file \"") + folder +
                     QStringLiteral("/clip.gif\". Permission denied");
  while (sentence.size() < 300) sentence += QStringLiteral(" (and more words)");
  sentence.truncate(300);
  const QString path = QStringLiteral("clip.gif: /") + QString(289, QLatin1Char('x'));  // no blank to break at
  ASSERT_EQ(path.size(), 300);
  TForm caller;
  caller.SetClientSize(790, 530);
  caller.move(100, 50);
  for (const QString& text : {sentence, path}) {
    SCOPED_TRACE(text.left(20).toStdString());
    QTimer::singleShot(0, [&] {
      const QRect inside = dialog_->rect();
      const QRect label = dialog_->Label1->geometry();
      EXPECT_TRUE(inside.contains(label)) << label.width() << "x" << label.height();
      // The label must reach its own size hint in height, so that no last line is cut.
      EXPECT_GE(label.height(), dialog_->Label1->sizeHint().height());  // nothing cut at the foot
      const QFontMetrics metrics(dialog_->Label1->font());
      const QStringList lines = dialog_->Label1->text().split(QLatin1Char('\n'));
      EXPECT_GE(lines.size(), 5);
      // Each line must end at least 8 pixels inside the dialog's right edge.
      for (const QString& line : lines) EXPECT_LE(label.left() + metrics.horizontalAdvance(line), inside.right() - 8);
      // The whole text lies inside the window's shape and above the answer buttons.
      EXPECT_EQ(dialog_->WindowRgn().intersected(label), QRegion(label));
      EXPECT_LT(label.bottom(), dialog_->OK_button->y());
      // OK keeps 49 pixels from the foot of the grown dialog; at the drawn height of 197 that is y
      // 148, as in the other tests.
      EXPECT_EQ(dialog_->OK_button->geometry(), QRect(142, dialog_->height() - 49, 75, 29));
      // Only the height grows, and the background image is resized to the new size.
      EXPECT_EQ(dialog_->width(), 363);
      EXPECT_GT(dialog_->height(), 197);
      EXPECT_EQ(dialog_->Image1->size(), dialog_->size());
      EXPECT_EQ(dialog_->Image1->Picture().Image().size(), dialog_->size());
      // Still centred on the caller.
      EXPECT_EQ(dialog_->y() + dialog_->height() / 2, 50 + 530 / 2);
      EXPECT_EQ(dialog_->Label1->Caption(), text);
      dialog_->QorButton2Click(nullptr);
    });
    AskMessageDialog(*dialog_, caller, TMessageMode::OkOnly, text);
  }
  // A short text afterwards shows the dialog as it was drawn.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dialog_->size(), QSize(363, 197));
    EXPECT_EQ(dialog_->pos(), QPoint(100 + 395 - 181, 50 + 265 - 98));
    EXPECT_EQ(dialog_->OK_button->geometry(), QRect(142, 148, 75, 29));
    EXPECT_EQ(dialog_->Image1->Picture().Image(), FormPicture(QStringLiteral("message_background.png")).Image());
    EXPECT_EQ(dialog_->Label1->text(), QStringLiteral("       Can not be recognize the video format!"));
    dialog_->QorButton2Click(nullptr);
  });
  AskMessageDialog(*dialog_, caller, TMessageMode::OkOnly, QStringLiteral("       Can not be recognize the video format!"));
}

TEST_F(MessageDialog, ATallTextGrowsTheDialogOnlyAsFarAsTheScreen) {
  // A screen 300 pixels high cannot hold 40 lines, so the dialog is capped at the screen's height
  // and placed at its top, with the text still above the buttons.
  ui::SetScreenSize(QSize(800, 300));
  QString text;
  for (int i = 0; i < 40; ++i) text += QStringLiteral("line %1\r").arg(i);
  TForm caller;
  caller.SetClientSize(790, 530);
  caller.move(0, 0);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dialog_->height(), 300);
    EXPECT_EQ(dialog_->y(), 0);
    EXPECT_LT(dialog_->Label1->geometry().bottom(), dialog_->OK_button->y());
    dialog_->QorButton2Click(nullptr);
  });
  AskMessageDialog(*dialog_, caller, TMessageMode::OkOnly, text);
  // The faked screen size is cleared so that later tests use the real one.
  ui::SetScreenSize(std::nullopt);
}
