/*
 * Tests the main window built on a session: its layout against the placement tables, the state
 * that creation leaves in the session, centring on each showing, and keyboard, mouse and button
 * handling. CountingForm overrides the play and pause handlers to count their calls and flip
 * Session.Flags.Stopped, so a test can see which handler a toggle reached without real playback.
 * The fixture swaps the desktop opener for one that records each request, and on teardown it
 * restores that opener and clears any faked screen size. Destroying the form is what releases the
 * mouse hook and the timeline bitmap, as the last test checks.
 */
#include "main_form.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gdi/bitmap.h"
#include "main_form_layout.h"
#include "os/shell_open.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/cursors.h"
#include "ui/screen.h"
#include "video/av_probe.h"

namespace fs = std::filesystem;

namespace {

// The main window with its play and pause handlers counted.
class CountingForm : public TForm1 {
public:
  using TForm1::TForm1;
  // Handler call counts, read by the Space, Escape and preview-click tests.
  int plays = 0, pauses = 0;
  void PLAY_BUTTONClick(QObject*) override {
    ++plays;
    // Mirroring the play and pause state here makes the next toggle pick the other handler.
    Session.Flags.Stopped = false;
  }
  void PAUSE_BUTTONClick(QObject*) override {
    ++pauses;
    Session.Flags.Stopped = true;
  }
};

class MainForm : public ::testing::Test, WithTestApp {
protected:
  MainForm() {
    form_ = std::make_unique<CountingForm>(session_);
    // Records every shell request instead of opening anything and reports success; the previous
    // opener is kept so the destructor can put it back.
    previousOpener_ = os::SetShellOpener([this](const os::ShellRequest& r) {
      opened_.push_back(r);
      return true;
    });
  }
  ~MainForm() override {
    os::SetShellOpener(previousOpener_);
    // The centring test leaves a faked screen size set; clearing it here keeps later tests on the
    // real screen.
    ui::SetScreenSize(std::nullopt);
  }
  // Looks a widget up by object name anywhere under the form, giving null when there is none.
  QWidget* Find(const char* name) const { return form_->findChild<QWidget*>(QString::fromLatin1(name)); }
  void Key(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false) {
    // Space carries the text " " so that an edit receiving the event sees a typed character; other
    // keys carry no text.
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    QApplication::sendEvent(to, &e);
  }

  TConverterSession session_;
  std::unique_ptr<CountingForm> form_;
  std::vector<os::ShellRequest> opened_;
  os::ShellOpener previousOpener_;
};

}  // namespace

TEST_F(MainForm, ComponentsStandWhereTheWindowWasDrawnForThem) {
  // Every component of the layout the window is built from stands at its place, inside the window.
  const QRect window(0, 0, 790, 530);
  for (const TComponentPlace& p : MainFormPlaces()) {
    QWidget* w = Find(p.Name);
    ASSERT_NE(w, nullptr) << p.Name;
    EXPECT_EQ(w->geometry(), QRect(p.Left, p.Top, p.Width, p.Height)) << p.Name;
    // The places are relative to each widget's parent, so the geometry is shifted by the parent's
    // offset from the form before it is checked against the 790x530 window.
    EXPECT_TRUE(window.contains(w->geometry().translated(w->parentWidget()->mapTo(form_.get(), QPoint(0, 0)))))
        << p.Name;
  }
  for (const TCaptionPlace& c : MainFormCaptions()) {
    auto* label = dynamic_cast<TLabel*>(Find(c.Name));
    ASSERT_NE(label, nullptr) << c.Name;
    EXPECT_EQ(label->pos(), QPoint(c.Left, c.Top)) << c.Name;
    EXPECT_EQ(label->Caption(), QString::fromUtf8(c.Caption)) << c.Name;
    EXPECT_EQ(label->font().bold(), c.Bold) << c.Name;
  }
  EXPECT_TRUE(form_->Label44->font().bold());
  // work_image is a 4-pixel strip at y 415 that exists but is not shown.
  EXPECT_EQ(form_->work_image->y(), 415);
  EXPECT_EQ(form_->work_image->height(), 4);
  EXPECT_FALSE(form_->work_image->isVisibleTo(form_.get()));
  // The four link buttons have no animation; the buttons listed next do.
  for (TQorButton* b : {form_->HELP_BUTTON, form_->ABOUT_BUTTON, form_->HOME_BUTTON, form_->EMAIL_BUTTON})
    EXPECT_FALSE(b->Ani());
  for (TQorButton* b : {form_->OPEN_BUTTON, form_->RUN_BUTTON, form_->EXIT_BUTTON, form_->MIN_BUTTON,
                        form_->PLAY_BUTTON, form_->CAP_BUTTON, form_->QorButton1})
    EXPECT_TRUE(b->Ani());
  EXPECT_EQ(form_->PLAY_BUTTON->Picture().Image().size(), QSize(136, 31));
  EXPECT_EQ(form_->EXIT_BUTTON->Picture().Image().size(), QSize(180, 21));
  EXPECT_EQ(form_->main_button3->Picture().Image().size(), QSize(300, 261));
  EXPECT_EQ(form_->ImageList1.Count(), 12);
  EXPECT_EQ(form_->ComboBox2->count(), 18);
  EXPECT_EQ(form_->ComboBox2->ItemIndex(), 0);
  EXPECT_EQ(form_->ComboBox1->Text(), "Sharpen");
  EXPECT_DOUBLE_EQ(form_->IPS->Value(), 1.0);
  EXPECT_EQ(form_->row_info->Value(), 5);
  EXPECT_EQ(form_->col_info->Value(), 5);
  EXPECT_EQ(form_->space_info->Value(), 8);
  EXPECT_TRUE(form_->RadioButton1->Checked());
  EXPECT_TRUE(form_->CheckBox5->Checked());
  for (TEdit* e : {form_->SH_EDIT, form_->SM_EDIT, form_->SS_EDIT, form_->EH_EDIT, form_->EM_EDIT, form_->ES_EDIT}) {
    EXPECT_EQ(e->Text(), "00");
    EXPECT_EQ(e->maxLength(), 2);
    EXPECT_EQ(e->contextMenuPolicy(), Qt::PreventContextMenu);
  }
  EXPECT_EQ(ui::CursorOf(form_->display), ui::TCursor::crHandPoint);
  EXPECT_EQ(ui::CursorOf(form_->SpeedButton1), ui::TCursor::crMultiDrag);
  EXPECT_EQ(form_->Timer1.Interval(), 200);
  EXPECT_FALSE(form_->Timer1.Enabled());
}

// These values must hold after creation alone, before any showing.
TEST_F(MainForm, CreationSetsTheSessionUpAndDisablesTheTransport) {
  EXPECT_EQ(form_->Caption(), "Tarnivo");
  EXPECT_EQ(form_->size(), QSize(790, 530));
  EXPECT_TRUE(form_->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form_->KeyPreview());
  // The window region trims the outer edges and corners: column 0, row 0, the pixel (1,1) and the
  // far corner (789,529) fall outside, while (1,100) on the left edge is inside.
  QRegion region = form_->WindowRgn();
  EXPECT_FALSE(region.contains(QPoint(0, 100)));
  EXPECT_FALSE(region.contains(QPoint(100, 0)));
  EXPECT_FALSE(region.contains(QPoint(1, 1)));
  EXPECT_FALSE(region.contains(QPoint(789, 529)));
  EXPECT_TRUE(region.contains(QPoint(1, 100)));
  // With no video open, the transport buttons are off while open, run, help and exit stay usable.
  for (TQorButton* b : {form_->PLAY_BUTTON, form_->PAUSE_BUTTON, form_->STOP_BUTTON, form_->PREV_BUTTON,
                        form_->NEXT_BUTTON, form_->CAP_BUTTON})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (TQorButton* b : {form_->OPEN_BUTTON, form_->RUN_BUTTON, form_->HELP_BUTTON, form_->EXIT_BUTTON})
    EXPECT_TRUE(b->isEnabled());
  // Creation installs a mouse hook; the closing test checks that it is released with the form.
  EXPECT_NE(session_.MouseHook, 0);
  ASSERT_FALSE(session_.AppFolder.empty());
  EXPECT_EQ(session_.AppFolder.back(), '/');
  // AppFolder ends in a slash and resolves to the build's tests folder.
  EXPECT_EQ(fs::canonical(session_.AppFolder), fs::canonical(fs::path(TARNIVO_BUILD_DIR) / "tests"));
  EXPECT_EQ(session_.Video.PositionState.FrameRate, 0);
  EXPECT_EQ(session_.Video.PositionState.FrameCount, 0);
  EXPECT_TRUE(session_.Video.KeepAspect);
  EXPECT_EQ(session_.Video.OutputAspect, 0.0);
  EXPECT_FALSE(session_.Flags.UpdatingEdits);
  EXPECT_TRUE(session_.Flags.Stopped);
  ASSERT_TRUE(session_.TimelineBitmap);
  EXPECT_TRUE(session_.TimelineBitmap->Empty());
  ASSERT_TRUE(form_->Probe);
  // The probe object exists, but creation does not load its media libraries.
  EXPECT_FALSE(form_->Probe->MediaLibrariesLoaded());
  ASSERT_TRUE(form_->FrameBitmap);
  EXPECT_TRUE(form_->FrameBitmap->Empty());
  EXPECT_TRUE(form_->OpenDialog1.Options.HideReadOnly);
  EXPECT_TRUE(form_->OpenDialog1.Options.FileMustExist);
  EXPECT_TRUE(form_->OpenDialog1.Options.EnableSizing);
  EXPECT_EQ(form_->OpenDialog1.FilterIndex, 10);
}

TEST_F(MainForm, IsCentredOnTheScreenEachTimeItIsShown) {
  const struct {
    int w, h, left, top;
  } screens[] = {{1920, 1080, 565, 275}, {1025, 769, 117, 119}, {640, 480, -75, -25}};
  for (const auto& s : screens) {
    ui::SetScreenSize(QSize(s.w, s.h));
    // Moving the form away first shows that each Show centres it again instead of keeping the
    // earlier place.
    form_->move(3, 4);
    form_->Show();
    EXPECT_EQ(form_->pos(), QPoint(s.left, s.top)) << s.w;
    form_->Hide();
  }
}

TEST_F(MainForm, SpaceTogglesPlayAndPauseThroughTheirHandlersAndStillReachesTheField) {
  form_->Show();
  form_->SH_EDIT->setFocus();
  form_->SH_EDIT->selectAll();
  // The press toggles through PLAY_BUTTONClick because Stopped starts true; the release toggles
  // nothing.
  Key(form_->SH_EDIT, QEvent::KeyPress, Qt::Key_Space);
  Key(form_->SH_EDIT, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(form_->plays, 1);
  EXPECT_EQ(form_->SH_EDIT->Text(), "00");  // reached the field, which takes digits only
  // A second press, with Stopped now false, goes to the pause handler.
  Key(form_->SH_EDIT, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(form_->pauses, 1);
  // The transport buttons are disabled, but Space calls the handlers itself.
  EXPECT_FALSE(form_->PLAY_BUTTON->isEnabled());
}

TEST_F(MainForm, EscapeIsHeldFromItsPressToItsRealRelease) {
  form_->Show();
  Key(form_->path, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_TRUE(session_.Flags.EscapeHeld);
  // Auto-repeated release and press events while the key is down must not clear EscapeHeld; only
  // the real release does.
  Key(form_->path, QEvent::KeyRelease, Qt::Key_Escape, /*autoRepeat=*/true);
  Key(form_->path, QEvent::KeyPress, Qt::Key_Escape, /*autoRepeat=*/true);
  EXPECT_TRUE(session_.Flags.EscapeHeld);
  Key(form_->path, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_FALSE(session_.Flags.EscapeHeld);
  // Escape never toggles playback.
  EXPECT_EQ(form_->plays + form_->pauses, 0);
}

TEST_F(MainForm, AClickOnThePreviewTogglesLikeSpace) {
  form_->Show();
  // Three clicks alternate play, pause and play, as Space would, giving 2 plays and 1 pause.
  QTest::mouseClick(form_->display, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(form_->display, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(form_->display, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(form_->plays, 2);
  EXPECT_EQ(form_->pauses, 1);
}

TEST_F(MainForm, EachLinkButtonHandsOneTargetToTheDesktopOpener) {
  fs::path folder = fs::path(TARNIVO_TEST_TMP) / "main_form_help";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The help button opens the help file found in AppFolder, so one is written there first.
  std::ofstream(folder / "Tarnivo HELP.CHM") << "help";
  form_->Show();
  // The session's folder is pointed at the scratch folder, with the trailing slash that creation
  // also gives it.
  session_.AppFolder = folder.string() + "/";
  QTest::mouseClick(form_->HELP_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(form_->HOME_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(form_->EMAIL_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[0].Verb, os::ShellVerb::Open);
  EXPECT_EQ(opened_[0].Target, (folder / "Tarnivo HELP.CHM").string());
  EXPECT_EQ(opened_[1].Verb, os::ShellVerb::Default);
  EXPECT_EQ(opened_[1].Target, "https://www.example.com/");
  EXPECT_EQ(opened_[2].Verb, os::ShellVerb::Open);
  EXPECT_EQ(opened_[2].Target, "MAILTO:support@example.org");
  // Without a help file the program's own name is handed on; the opener reports it missing.
  fs::remove(folder / "Tarnivo HELP.CHM");
  QTest::mouseClick(form_->HELP_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(opened_.size(), 4u);
  EXPECT_EQ(opened_[3].Target, (folder / "Tarnivo Help.CHM").string());
  // Without a known program folder there is no help file of ours: nothing is opened, not even a
  // file of that name in the working folder.
  std::ofstream(folder / "Tarnivo HELP.CHM") << "help";
  const fs::path before = fs::current_path();
  // The working folder is switched to one that holds a help file, and switched back before
  // checking, to show that an empty AppFolder is not taken as the current folder.
  fs::current_path(folder);
  session_.AppFolder.clear();
  QTest::mouseClick(form_->HELP_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  fs::current_path(before);
  EXPECT_EQ(opened_.size(), 4u);
}

TEST_F(MainForm, APressOnTheBackgroundDragsTheWindow) {
  form_->Show();
  QPoint start = form_->pos();
  // A right-button press on the background image starts the form's manual drag.
  QTest::mousePress(form_->MAIN_IMAGE, Qt::RightButton, {}, QPoint(300, 15));
  ASSERT_TRUE(form_->ManualDragActive());
  // The move puts the pointer at global (340,5) in image terms; against the press at (300,15) that
  // is a shift of (40,-10), which the window must follow.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 15), form_->MAIN_IMAGE->mapToGlobal(QPointF(340, 5)),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(form_->MAIN_IMAGE, &move);
  EXPECT_EQ(form_->pos(), start + QPoint(40, -10));
  QTest::mouseRelease(form_->MAIN_IMAGE, Qt::RightButton, {}, QPoint(340, 5));
  EXPECT_FALSE(form_->ManualDragActive());
}

TEST_F(MainForm, MinimiseMinimisesTheApplication) {
  // The minimise button acts on the application's main form, so this form is made the main one for
  // the test and unset again before the fixture destroys it.
  TestApp()->SetMainForm(form_.get());
  form_->Show();
  QTest::mouseClick(form_->MIN_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(form_->windowState() & Qt::WindowMinimized);
  TestApp()->SetMainForm(nullptr);
}

TEST_F(MainForm, ClosingStopsTheLoopsAndKeepsTheObjectsUntilTheWindowIsDestroyed) {
  form_->Show();
  session_.Flags.Stopped = false;  // as inside a playback loop
  form_->Timer1.SetEnabled(true);
  // Exit only hides the window; the objects below must still exist for a loop that is still
  // running.
  QTest::mouseClick(form_->EXIT_BUTTON, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form_->Visible());
  EXPECT_TRUE(session_.Flags.Stopped);
  EXPECT_TRUE(session_.Flags.EscapeHeld);  // a seek's catch-up gives up at its next look
  EXPECT_FALSE(form_->Timer1.Enabled());
  // A loop returning from its pump still finds everything.
  EXPECT_TRUE(form_->Probe);
  EXPECT_TRUE(form_->FrameBitmap);
  EXPECT_TRUE(session_.TimelineBitmap);
  ui::HHOOK hook = session_.MouseHook;
  EXPECT_NE(hook, 0);
  // Only destroying the form removes the mouse hook and the timeline bitmap from the session.
  form_.reset();
  EXPECT_EQ(session_.MouseHook, 0);
  EXPECT_FALSE(session_.TimelineBitmap);
  // Unhooking the saved handle fails because the hook was already removed.
  EXPECT_FALSE(TestApp()->UnhookMouseHook(hook));
}
