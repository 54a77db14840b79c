// The converter's windows that belong to another one, under a window manager: the conversion
// dialog, the question it asks and the effect panel. Each is transient for the window it was
// opened from, so a click on the main window beneath leaves it above that window. Input is real
// clicks sent with xdotool; the owner each window names (WM_TRANSIENT_FOR) and the window
// manager's stacking order (_NET_CLIENT_LIST_STACKING) are read with xprop, outside clients.
// Run through run_under_xvfb.sh and with_window_manager.sh.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "effect_panel.h"
#include "engine/scripted_video.h"
#include "main_form.h"
#include "message_form.h"
#include "outside_clients.h"
#include "run_form.h"
#include "server_wait.h"
#include "session_state.h"
#include "test_app.h"

namespace {

using namespace outside_clients;
namespace fs = std::filesystem;

// What xprop says of a property of a window.
std::string Property(WId window, const char* name) {
  return RunPumping(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)});
}

// The window ids xprop lists after "window id #", in its order.
std::vector<WId> WindowIds(const std::string& said) {
  std::vector<WId> ids;
  const std::size_t list = said.find('#');
  if (list == std::string::npos) return ids;
  static const std::regex kId("0x[0-9a-fA-F]+");
  const std::string rest = said.substr(list);
  for (std::sregex_iterator it(rest.begin(), rest.end(), kId), end; it != end; ++it)
    ids.push_back(static_cast<WId>(std::stoull(it->str(), nullptr, 16)));
  return ids;
}

// The window manager's stacking order of the windows it manages, bottom first.
std::vector<WId> Stacking() {
  return WindowIds(
      RunPumping(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

// The window a window names as its owner, 0 for none.
WId TransientFor(const QWidget& window) {
  const std::vector<WId> ids = WindowIds(Property(window.winId(), "WM_TRANSIENT_FOR"));
  return ids.empty() ? 0 : ids.front();
}

// The time of the last press the program took on a window, as Qt stamps it for the window manager
// (_NET_WM_USER_TIME, on a window of its own where the window manager asks for one). Qt stamps
// every press that reaches the window, also while a modal window blocks it, and openbox lets a
// press through to the window only once it has done what the click means to it (focus, raise).
std::string UserTime(const QWidget& window) {
  const std::vector<WId> stamped = WindowIds(Property(window.winId(), "_NET_WM_USER_TIME_WINDOW"));
  return Property(stamped.empty() ? window.winId() : stamped.front(), "_NET_WM_USER_TIME");
}

// Where a window stands in the stacking, -1 where it is not in it.
int Level(const std::vector<WId>& stacking, const QWidget& window) {
  for (std::size_t i = 0; i < stacking.size(); ++i)
    if (stacking[i] == window.winId()) return static_cast<int>(i);
  return -1;
}

// The stacking by the windows' names, for the failure messages.
std::string Names(const std::vector<WId>& stacking, const std::vector<const QWidget*>& windows) {
  std::string out;
  for (WId id : stacking) {
    std::string name = "another window";
    for (const QWidget* w : windows)
      if (w->winId() == id) name = w->objectName().toStdString();
    out += (out.empty() ? "" : " < ") + name;
  }
  return out.empty() ? "nothing" : out;
}

// Runs body once a modal window of the kind given is up, from the event loop of its showing; the
// dialogs are opened by the program's own handlers, which may pump messages before they show it.
template <typename Dialog>
void WhenUp(const std::function<void(Dialog* dialog)>& body) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, body, wait = std::make_shared<server_wait::Wait>()] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog && !wait->Over()) return;
    poll->stop();
    poll->deleteLater();
    if (dialog) body(dialog);
  });
  poll->start();
}

// Waits until the window manager has mapped a window it frames; such a window stands inside its
// frame, away from the place Qt gives it.
bool OnShow(const QWidget& window) {
  return server_wait::ReadUntil([&] { return ReadServer(window); }, [](const ServerWindow& s) { return s.viewable; },
                                BetweenReads)
      .viewable;
}

class OwnedWindowsUnderWindowManager : public ::testing::Test, WithTestApp {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run me under run_under_xvfb.sh";
    session_.Windows.Form1 = &main_;
    session_.Windows.RUN_FORM = &dialog_;
    session_.Windows.sure_Form = &question_;
    session_.Windows.Form3 = &panel_;
    folder_ = fs::path(TARNIVO_TEST_TMP) / "owned_windows" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    session_.AppFolder = folder_.string() + "/";
    main_.Show();
    ASSERT_TRUE(Mapped(main_));
  }
  void TearDown() override {
    panel_.Hide();
    main_.Hide();
    session_.Windows = {};
  }

  // Waits until the window manager has mapped the window where the program holds it.
  static bool Mapped(const QWidget& window) {
    const ServerWindow shown = server_wait::ReadUntil(
        [&] { return ReadServer(window); },
        [&](const ServerWindow& s) { return window.isVisible() && s.viewable && s.place == window.pos(); },
        BetweenReads);
    EXPECT_TRUE(shown.viewable) << window.objectName().toStdString() << " is not on show";
    return shown.viewable;
  }

  // Clicks on the main window, on a part that does nothing of its own (right of the effect's name,
  // clear of the dialog, its question and the panel); returns the stacking once the window manager
  // has handled the click and the program has had its time to answer it (Qt asks the window
  // manager to activate the window clicked, or the modal window in its way).
  std::vector<WId> StackingAfterAClickOnTheMainWindow() {
    const std::string before = UserTime(main_);
    ClickAt(ServerPlace(main_) + QPoint(640, 440));
    const std::string after = server_wait::ReadUntil(
        [&] { return UserTime(main_); }, [&](const std::string& t) { return t != before; }, BetweenReads);
    EXPECT_NE(after, before) << "the click did not reach the main window";
    Settle();
    return Stacking();
  }

  // Each window of the chain names the one before it as its owner and stands above it.
  void ExpectOwnedAbove(const std::vector<WId>& stacking, const std::vector<const QWidget*>& chain) const {
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const std::string owned = chain[i]->objectName().toStdString(), owner = chain[i - 1]->objectName().toStdString();
      EXPECT_EQ(TransientFor(*chain[i]), chain[i - 1]->winId()) << owned << " does not name " << owner << " its owner";
      EXPECT_GT(Level(stacking, *chain[i]), Level(stacking, *chain[i - 1]))
          << owned << " is not above " << owner << ": " << Names(stacking, {&main_, &dialog_, &question_, &panel_});
    }
  }

  // The folder browser, from the conversion dialog's folder button, once "To Folder" is chosen.
  void BrowseForTheFolder() {
    dialog_.RadioButton2->SetChecked(true);
    dialog_.RadioButton2Click(dialog_.RadioButton2);
    dialog_.openfolderbuttonClick(dialog_.openfolderbutton);
  }

  // Opens the conversion dialog as the main window's Run does, and runs body while it is up.
  void WithTheDialogUp(const std::function<void()>& body) {
    main_.path->SetText(QString::fromStdString((folder_ / "clip.avi").string()));
    main_.IPS->SetValue(1);
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      if (Mapped(dialog_)) body();
      dialog_.SetModalResult(mrCancel);
    });
    main_.RUN_BUTTONClick(main_.RUN_BUTTON);
    EXPECT_TRUE(ran) << "the conversion dialog did not open";
  }

  TConverterSession session_;
  TForm1 main_{session_};
  TRUN_FORM dialog_{session_};
  Tsure_Form question_{session_, *main_.main_button3};
  TForm3 panel_{session_};
  fs::path folder_;
};

}  // namespace

TEST_F(OwnedWindowsUnderWindowManager, TheConversionDialogStaysAboveTheMainWindow) {
  WithTheDialogUp([&] { ExpectOwnedAbove(StackingAfterAClickOnTheMainWindow(), {&main_, &dialog_}); });
}

// With the question up, a click on the main window once raised it over the dialog, which then sat
// behind a main window that takes no input.
TEST_F(OwnedWindowsUnderWindowManager, TheQuestionStaysAboveTheDialogThatAskedItAndTheDialogAboveTheMainWindow) {
  WithTheDialogUp([&] {
    // The run's overwrite question: the first still of a PNG run from a scripted video is there.
    std::ofstream(folder_ / "clip0.png") << "old";
    dialog_.SetVideo(std::make_unique<conversion_test::ScriptedVideo>(32, 24, 100, 100000));
    session_.Video.VideoWidth = 32;
    session_.Video.VideoHeight = 24;
    session_.Video.FrameDuration = 100000;
    session_.Video.RangeEnd = 1000000;
    session_.Video.KeepAspect = false;
    main_.pic_width->SetValue(32);
    main_.pic_height->SetValue(24);
    dialog_.ComboBox1->SetItemIndex(7);  // PNG stills
    std::vector<QString> asked;
    question_.OnShow = [&, activate = question_.OnShow] {
      activate();
      asked.push_back(session_.Message.MessageText);
      QTimer::singleShot(0, [&, first = asked.size() == 1] {
        if (first && Mapped(question_))
          ExpectOwnedAbove(StackingAfterAClickOnTheMainWindow(), {&main_, &dialog_, &question_});
        question_.cancel_buttonMouseUp(question_.cancel_button, ui::TMouseButton::mbLeft, {}, 1, 1);
      });
    };
    dialog_.QorButton1Click(dialog_.QorButton1);  // Run
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("overwrite"))) << asked[0].toStdString();
  });
}

TEST_F(OwnedWindowsUnderWindowManager, TheEffectPanelStaysAboveTheMainWindow) {
  ClickAt(ServerPlace(main_) + QPoint(680 + 33, 422 + 12));  // the effects button
  ASSERT_TRUE(PumpUntil([&] { return panel_.isVisible() && !panel_.Sliding(); })) << "the panel did not open";
  ASSERT_TRUE(Mapped(panel_));
  ExpectOwnedAbove(StackingAfterAClickOnTheMainWindow(), {&main_, &panel_});
}

// The folder browser is no child of the conversion dialog, whose look it would take on, but its
// transient: it names the dialog its owner and stays above it and the main window.
TEST_F(OwnedWindowsUnderWindowManager, TheFolderBrowserStaysAboveTheConversionDialogThatOpenedIt) {
  bool up = false;
  WhenUp<QFileDialog>([&](QFileDialog* browser) {
    up = true;
    browser->setObjectName(QStringLiteral("folder browser"));
    if (OnShow(*browser))
      ExpectOwnedAbove(StackingAfterAClickOnTheMainWindow(), {&main_, &dialog_, browser});
    else
      ADD_FAILURE() << "the browser is not on show";
    browser->reject();
  });
  WithTheDialogUp([&] { BrowseForTheFolder(); });
  EXPECT_TRUE(up) << "no folder browser came up";
}

namespace {

// What became of the keys typed into a file dialog after a click on the main window's preview.
struct TypedAfterAClick {
  bool up = false;
  QString field;       // the dialog's file-name field once the keys were typed
  std::string focus;   // where the program's keyboard focus was then
};

}  // namespace

// The file dialogs: a real click on the main window's preview beside the dialog, then keys typed as
// a hand types them, which must land in the dialog's file-name field, as they do in the conversion
// dialog's folder field. The press on the main window, which the dialog blocks, never reaches the
// program's handlers; Qt answers it by giving that window the keyboard focus and then asking the
// window manager to give it back to the dialog, which openbox does.
TEST_F(OwnedWindowsUnderWindowManager, AFileDialogsNameFieldTakesTheKeysTypedAfterAClickOnThePreview) {
  struct Case {
    const char* dialog;
    std::function<void()> open;
  } cases[] = {{"open", [&] { main_.OPEN_BUTTONClick(main_.OPEN_BUTTON); }},
               {"save", [&] { main_.SaveDialog1.Execute(); }},
               {"folder browser of the conversion dialog", [&] { WithTheDialogUp([&] { BrowseForTheFolder(); }); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    TypedAfterAClick typed;
    WhenUp<QFileDialog>([&](QFileDialog* dialog) {
      typed.up = true;
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      const bool shown = OnShow(*dialog);
      EXPECT_TRUE(shown) << "the dialog is not on show";
      if (shown && field) {
        field->clear();
        // The preview's left strip, which the dialog centred on the main window leaves clear.
        const QPoint preview = ServerPlace(main_) + main_.Panel3->geometry().topLeft() + QPoint(12, 150);
        EXPECT_FALSE(dialog->frameGeometry().contains(preview)) << "the dialog covers the point clicked";
        const std::string before = UserTime(main_);
        ClickAt(preview);
        EXPECT_TRUE(PumpUntil([&] { return UserTime(main_) != before; })) << "the click did not reach the main window";
        Settle();
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("clip")});
        PumpUntil([&] { return field->text() == QStringLiteral("clip"); });
        typed.field = field->text();
        const QWidget* focused = QApplication::focusWidget();
        typed.focus = focused ? focused->metaObject()->className() + std::string(" ") +
                                    focused->objectName().toStdString() + " of " +
                                    focused->window()->windowTitle().toStdString()
                              : std::string("nothing");
      }
      dialog->reject();
    });
    c.open();
    ASSERT_TRUE(typed.up) << "no file dialog came up";
    EXPECT_EQ(typed.field.toStdString(), "clip") << "the keyboard focus was on " << typed.focus;
  }
}
