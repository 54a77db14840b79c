// The effect panel under a window manager, which confirms each move of a window on its own time,
// often after the program has moved the window on. Input is sent with xdotool and the windows'
// places are read with xwininfo, outside clients, so only what the X server holds counts. A place
// the windows should reach is read again until the server shows it (server_wait.h): a window
// manager on a busy machine may confirm a move seconds after the program asked for it.
// Run through run_under_xvfb.sh and with_window_manager.sh.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "effect_catalogue.h"
#include "effect_panel.h"
#include "main_form.h"
#include "outside_clients.h"
#include "server_wait.h"
#include "session_state.h"
#include "test_app.h"

// Places in the failure messages as "x, y".
void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << ", " << p.y(); }

namespace {

using namespace outside_clients;

// Where the docked panel stands from the main window: at its right edge, over its last two columns.
const QPoint kDocked(790 - 2, 0);

// Reads the window's place until the X server holds it at expected or the deadline passes,
// handling window messages meanwhile; returns the place read last.
QPoint ServerShows(const QWidget& window, QPoint expected) {
  return server_wait::ReadUntil([&] { return ServerPlace(window); }, [&](QPoint p) { return p == expected; },
                                BetweenReads);
}

class EffectPanelUnderWindowManager : public ::testing::Test, WithTestApp {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run me under run_under_xvfb.sh";
    session_.Windows.Form1 = &main_;
    session_.Windows.Form3 = &panel_;
    main_.Show();  // centred on the screen
    // The window manager maps the window once it has placed it; where the program then holds it
    // too is the main window's home.
    const ServerWindow shown = server_wait::ReadUntil(
        [&] { return ReadServer(main_); },
        [&](const ServerWindow& s) { return main_.isVisible() && s.viewable && s.place == main_.pos(); },
        BetweenReads);
    ASSERT_TRUE(shown.viewable && shown.place == main_.pos())
        << "the main window is at " << testing::PrintToString(shown.place) << (shown.viewable ? "" : ", not on show")
        << "; the program holds it at " << testing::PrintToString(main_.pos());
    home_ = shown.place;
  }
  void TearDown() override {
    panel_.Hide();
    main_.Hide();
    session_.Windows.Form3 = nullptr;
    session_.Windows.Form1 = nullptr;
  }

  void ClickOnMain(QPoint client) { ClickAt(ServerPlace(main_) + client); }
  void ClickOnPanel(QPoint client) { ClickAt(ServerPlace(panel_) + client); }
  bool Docked() const { return panel_.isVisible() && !panel_.Sliding() && session_.Flags.PanelDocked; }

  // The effects button of the main window, at home; the panel slides out and stands still, and
  // the X server shows it docked.
  void OpenThePanel() {
    ClickOnMain({680 + 33, 422 + 12});
    ASSERT_TRUE(PumpUntil([&] { return Docked(); })) << "the panel did not open";
    ASSERT_EQ(ServerShows(panel_, home_ + kDocked), home_ + kDocked);
  }

  // Shuts the docked panel by a click at a place of it, then settles: the main window should not
  // move, and there is no state to wait for (once the panel is hidden the window manager may drop
  // the moves of it that it had not confirmed yet, so the X server need not hold it where the
  // program last put it).
  void ShutThePanelBy(QPoint client) {
    ClickOnPanel(client);
    ASSERT_TRUE(PumpUntil([&] { return !panel_.isVisible(); })) << "the panel did not shut";
    Settle();
  }

  struct Places {
    QPoint main, panel;
  };
  // After a drag by hand of the docked panel or of the main window: reads both windows' places
  // until the X server holds them where the program does, joined and away from home, or the
  // deadline passes; returns the places read last.
  Places ServerShowsTheDraggedPair() {
    return server_wait::ReadUntil(
        [&] { return Places{ServerPlace(main_), ServerPlace(panel_)}; },
        [&](const Places& p) {
          return p.main != home_ && p.main == main_.pos() && p.panel == panel_.pos() && p.panel == p.main + kDocked;
        },
        BetweenReads);
  }

  QPoint home_;
  TConverterSession session_;
  TForm1 main_{session_};
  TForm3 panel_{session_};
};

}  // namespace

// A move of the panel that the window manager confirms late must not be taken for a drag of the
// docked panel, which would move the main window along: it stays at home through every cycle.
TEST_F(EffectPanelUnderWindowManager, TwentyOpenChooseAndShutCyclesLeaveTheMainWindowWhereItWas) {
  const QPoint home = home_;
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ASSERT_NO_FATAL_FAILURE(OpenThePanel());
    // Every fifth cycle the panel is shut by its close button; the others choose an effect.
    const int tag = cycle % 12;
    ASSERT_NO_FATAL_FAILURE(ShutThePanelBy(cycle % 5 == 4 ? QPoint(144 + 22, 9) : QPoint(100, 28 + 40 * tag + 20)));
    if (cycle % 5 != 4) {
      EXPECT_EQ(main_.ChosenEffect(), FrameEffectOfTag(tag));
    }
    // Read once after the settle: the main window should not have moved at all.
    ASSERT_EQ(ServerPlace(main_), home);
    ASSERT_EQ(main_.pos(), home);
    EXPECT_TRUE(main_.QorButton1->isEnabled());
  }
}

TEST_F(EffectPanelUnderWindowManager, DraggingTheDockedPanelByHandDragsTheMainWindowAlong) {
  ASSERT_NO_FATAL_FAILURE(OpenThePanel());
  DragFrom(home_ + kDocked + QPoint(60, 10), {-12, 7});  // from the background above the buttons

  const Places dragged = ServerShowsTheDraggedPair();
  EXPECT_NE(dragged.panel, home_ + kDocked) << "the drag did not move the panel";
  EXPECT_EQ(dragged.main, dragged.panel - kDocked);
  EXPECT_TRUE(session_.Flags.PanelDocked);

  // Shut, the panel leaves the main window where the drag took it.
  ASSERT_NO_FATAL_FAILURE(ShutThePanelBy({144 + 22, 9}));
  EXPECT_EQ(ServerPlace(main_), dragged.main);
}

TEST_F(EffectPanelUnderWindowManager, DraggingTheMainWindowByHandTakesTheDockedPanelAlong) {
  ASSERT_NO_FATAL_FAILURE(OpenThePanel());
  DragFrom(home_ + QPoint(400, 20), {-9, 11});  // from the background beside the title

  const Places dragged = ServerShowsTheDraggedPair();
  EXPECT_NE(dragged.main, home_) << "the drag did not move the main window";
  EXPECT_EQ(dragged.panel, dragged.main + kDocked);
  ASSERT_NO_FATAL_FAILURE(ShutThePanelBy({100, 28 + 40 * 3 + 20}));
  EXPECT_EQ(ServerPlace(main_), dragged.main);
}
