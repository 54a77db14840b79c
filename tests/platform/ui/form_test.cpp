/*
 * Checks the form layer that sits on Qt widgets: centring arithmetic, a screen size tests can fix,
 * modal showing with its result and close query, key preview, the application's mouse hook, a
 * failure in a handler reaching the error box, dragging a borderless form by hand, move notices,
 * and when a timer runs. Each test first calls TestApp, which makes the one application object the
 * widgets need. Where a result depends on the event loop, the test drives it itself with
 * processEvents, zero-delay timers or QTest.
 */
#include "ui/form.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_app.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/timer.h"
#include "ui/ui_exceptions.h"

// CentredOrigin adds origin, half of outer and minus half of inner, each half truncated on its
// own: for outer 1024 and inner 791 that is 512 - 395 = 117, where halving the difference 233
// would give 116. A window wider than the screen gets a negative origin, 320 - 395 = -75.
TEST(Centring, HalvesAreTakenSeparatelyWithTruncation) {
  const struct {
    int origin, outer, inner, expected;
  } cases[] = {
      {0, 1920, 790, 565},  {0, 1025, 790, 117}, {0, 1024, 791, 117},
      {0, 640, 790, -75},   {100, 363, 197, 100 + 181 - 98},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::CentredOrigin(c.origin, c.outer, c.inner), c.expected);
}

TEST(Screen, TheSeamFixesTheSize) {
  TestApp();
  // The size set here stands in for the screen's; nullopt gives the real screen back, whose width
  // must be positive.
  ui::SetScreenSize(QSize(1025, 769));
  EXPECT_EQ(ui::ScreenWidth(), 1025);
  EXPECT_EQ(ui::ScreenHeight(), 769);
  ui::SetScreenSize(std::nullopt);
  EXPECT_GT(ui::ScreenWidth(), 0);
}

TEST(ModalForm, ReturnsTheResultSetWhileShownAndHidesAgain) {
  TestApp();
  TForm form;
  form.SetClientSize(100, 50);
  // Posted with no delay, the call runs inside ShowModal's own loop, and setting a modal result
  // ends that loop with that result.
  QTimer::singleShot(0, [&] { form.SetModalResult(mrOk); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Visible());
  // Closing a modal form ends its showing as cancelled, after asking the close query.
  int asked = 0;
  form.OnCloseQuery = [&](bool& can) {
    ++asked;
    can = true;
  };
  QTimer::singleShot(0, [&] { form.Close(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(asked, 1);
}

TEST(ModalForm, AVisibleFormCannotBeShownModally) {
  TestApp();
  TForm form;
  form.Show();
  try {
    form.ShowModal();
    FAIL() << "no failure";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
  }
}

TEST(ModalForm, ACloseQueryCanKeepTheFormOpen) {
  TestApp();
  TForm form;
  bool allow = false;
  form.OnCloseQuery = [&](bool& can) { can = allow; };
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Visible());
  allow = true;
  form.Close();
  EXPECT_FALSE(form.Visible());
}

// WithTestApp is a base, so it is built before the form_ member, and the application exists before
// any widget is made.
class KeyPreview : public ::testing::Test, WithTestApp {
protected:
  void SetUp() override {
    TestApp();
    form_.SetClientSize(200, 100);
    edit_ = new QLineEdit(&form_);
    form_.SetKeyPreview(true);
    form_.OnKeyDown = [this](ui::TKey& key, ui::TShiftState) {
      downs_.push_back(key);
      if (key == 'X') key = 0;  // swallowed
    };
    form_.OnKeyUp = [this](ui::TKey& key, ui::TShiftState) { ups_.push_back(key); };
    form_.Show();
    edit_->setFocus();
    QApplication::processEvents();
  }
  TForm form_;
  QLineEdit* edit_;
  std::vector<ui::TKey> downs_, ups_;
};

TEST_F(KeyPreview, TheFormSeesTheKeyFirstAndTheFocusedControlStillGetsIt) {
  // keyClick sends a press and a release: the form's handlers see each once, and the edit still
  // types the space.
  QTest::keyClick(edit_, Qt::Key_Space);
  EXPECT_EQ(downs_, std::vector<ui::TKey>{ui::VK_SPACE});
  EXPECT_EQ(ups_, std::vector<ui::TKey>{ui::VK_SPACE});
  EXPECT_EQ(edit_->text(), " ");
}

TEST_F(KeyPreview, AKeySetToZeroIsKeptFromTheControl) {
  QTest::keyClick(edit_, Qt::Key_X);
  EXPECT_EQ(downs_, std::vector<ui::TKey>{'X'});
  EXPECT_EQ(edit_->text(), "");
}

TEST_F(KeyPreview, AutoRepeatedReleasesAreNotKeyUps) {
  // An auto-repeated press counts as a key down, so two downs arrive; only the release not marked
  // auto-repeat is a key up.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false);
  QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), false);
  for (QKeyEvent* e : {&press, &repeatRelease, &repeatPress, &release}) QApplication::sendEvent(edit_, e);
  EXPECT_EQ(downs_.size(), 2u);
  EXPECT_EQ(ups_, std::vector<ui::TKey>{ui::VK_ESCAPE});
}

TEST_F(KeyPreview, KeysOfAFormWithoutPreviewGoStraightToTheControl) {
  form_.SetKeyPreview(false);
  QTest::keyClick(edit_, Qt::Key_A);
  EXPECT_TRUE(downs_.empty());
  EXPECT_EQ(edit_->text(), "a");
}

TEST(MouseHook, SeesEachMessageOnceWithItsReceiverAndIsRemovedByItsHandle) {
  TApplication* app = TestApp();
  TForm form;
  form.SetClientSize(100, 100);
  auto* child = new QWidget(&form);
  child->setGeometry(10, 10, 50, 50);
  form.Show();
  std::vector<ui::TMouseHookStruct> seen;
  // The hook gets a nonzero handle and sees each press and release once, with the widget that
  // receives it and the point in screen coordinates; unhooking succeeds once per handle, and after
  // that nothing more is recorded.
  ui::HHOOK hook = app->SetMouseHook([&](const ui::TMouseHookStruct& m) { seen.push_back(m); });
  ASSERT_NE(hook, 0);
  QTest::mousePress(child, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mousePress(child, Qt::RightButton, {}, QPoint(5, 6));
  QTest::mouseRelease(child, Qt::RightButton, {}, QPoint(5, 6));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, ui::TMouseMessage::WM_LBUTTONDOWN);
  EXPECT_EQ(seen[1].message, ui::TMouseMessage::WM_LBUTTONUP);
  EXPECT_EQ(seen[2].message, ui::TMouseMessage::WM_RBUTTONDOWN);
  EXPECT_EQ(seen[3].message, ui::TMouseMessage::WM_RBUTTONUP);
  EXPECT_EQ(seen[0].hwnd, child);
  EXPECT_EQ(seen[0].pt, child->mapToGlobal(QPoint(5, 6)));
  EXPECT_TRUE(app->UnhookMouseHook(hook));
  EXPECT_FALSE(app->UnhookMouseHook(hook));
  QTest::mousePress(child, Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(5, 6));
  EXPECT_EQ(seen.size(), 4u);
}

TEST(FailureInAHandler, IsShownInTheErrorBoxWithItsOwnText) {
  TestApp();
  std::vector<QString> shown;
  auto before = ui::SetMessageBoxHandler([&](const QString& text, const QString&) { shown.push_back(text); });
  // The exception leaves a timer's handler inside the event loop; its what() text must reach the
  // message box handler, swapped in here and restored after, within two seconds of polling.
  QTimer::singleShot(0, [] { throw std::runtime_error("Invalid GIF signature"); });
  QElapsedTimer clock;
  clock.start();
  while (shown.empty() && clock.elapsed() < 2000) QApplication::processEvents();
  ui::SetMessageBoxHandler(before);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Invalid GIF signature");
}

TEST(ManualDrag, TheFormFollowsThePointerUntilTheButtonComesUp) {
  TestApp();
  TForm form;
  form.SetBorderless();
  form.SetClientSize(120, 80);
  form.move(100, 100);
  auto* background = new QWidget(&form);
  background->setGeometry(0, 0, 120, 80);
  form.Show();
  QApplication::processEvents();
  QPoint start = form.pos();
  QTest::mousePress(background, Qt::LeftButton, {}, QPoint(10, 10));
  form.DragMove();
  // The offscreen platform has no move loop of its own.
  ASSERT_TRUE(form.ManualDragActive());
  // A move with the left button held, 30 right and 20 down from the press in screen coordinates,
  // must move the form by the same amount; the release then ends the drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), background->mapToGlobal(QPointF(10, 10)) + QPointF(30, 20),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(background, &move);
  EXPECT_EQ(form.pos(), start + QPoint(30, 20));
  QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(40, 30));
  EXPECT_FALSE(form.ManualDragActive());
}

namespace {

// What the window system sends when it reports the form where it now stands.
void ReportPlace(TForm& form) {
  // Old and new positions are both the current one, so the event reports the place without a
  // change; marked spontaneous, it counts as the window system's own.
  QMoveEvent event(form.pos(), form.pos());
  QSpontaneKeyEvent::setSpontaneous(&event);
  // notify, not sendEvent: sendEvent would mark the event as the program's own.
  QCoreApplication::instance()->notify(&form, &event);
}

}  // namespace

TEST(Moves, AMoveByCodeIsToldOnceAndTheWindowSystemsWordThatItWasMadeIsNotToldAgain) {
  TestApp();
  TForm form;
  form.SetBorderless();
  form.SetClientSize(120, 80);
  form.Show();
  QApplication::processEvents();
  int told = 0;
  form.OnMove = [&told] { ++told; };
  // Each move by code calls OnMove at once, before any event is handled.
  form.move(100, 90);
  form.move(140, 60);
  EXPECT_EQ(told, 2);
  QApplication::processEvents();
  ReportPlace(form);  // late, and after the first place had been left again
  EXPECT_EQ(told, 2);
  // Reported once more with no move of the code waiting for its word: the user or the window
  // manager put the window there.
  ReportPlace(form);
  // This report has no code move waiting for it, so it is told, and the position stays where the
  // code put it.
  EXPECT_EQ(told, 3);
  EXPECT_EQ(form.pos(), QPoint(140, 60));
}

TEST(Timer, TicksOnlyWhenEnabledWithAnIntervalAndAHandler) {
  TestApp();
  TTimer t;
  // A timer runs only when enabled, with a positive interval and a handler; it starts enabled, and
  // an interval of 0 keeps it stopped even while enabled.
  EXPECT_TRUE(t.Enabled());
  EXPECT_FALSE(t.Running());  // no handler yet
  int ticks = 0;
  t.SetInterval(5);
  t.SetOnTimer([&] { ++ticks; });
  EXPECT_TRUE(t.Running());
  t.SetEnabled(false);
  EXPECT_FALSE(t.Running());
  t.SetInterval(0);
  t.SetEnabled(true);
  EXPECT_FALSE(t.Running());
  t.SetInterval(5);
  EXPECT_TRUE(t.Running());
  QElapsedTimer clock;
  clock.start();
  while (ticks < 3 && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_GE(ticks, 3);
}
