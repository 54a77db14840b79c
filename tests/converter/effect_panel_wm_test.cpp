// The effect panel under a window manager, which confirms each move of a window on its own time,
// often after the program has moved the window on. Input is sent with xdotool and the windows'
// places are read with xwininfo, outside clients, so only what the X server holds counts.
// Run through run_under_xvfb.sh and with_window_manager.sh.
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <regex>
#include <string>

#include "effect_catalogue.h"
#include "effect_panel.h"
#include "main_form.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/pump.h"

// Places in the failure messages as "x, y".
void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << ", " << p.y(); }

namespace {

using Clock = std::chrono::steady_clock;

// Runs an outside program while this one goes on handling its window messages, as it would while
// the user works; returns its standard output.
std::string RunPumping(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) {
    ADD_FAILURE() << program.toStdString() << " could not be started";
    return {};
  }
  const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
  while (process.state() != QProcess::NotRunning && Clock::now() < until) ui::PumpFor(5);
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
  }
  return process.readAllStandardOutput().toStdString();
}

void Xdotool(const QStringList& arguments) { RunPumping(QStringLiteral("xdotool"), arguments); }

// Where the X server holds the window, in screen coordinates.
QPoint ServerPlace(const QWidget& window) {
  const std::string out =
      RunPumping(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
  std::smatch x, y;
  static const std::regex kX("Absolute upper-left X:\\s+(-?\\d+)"), kY("Absolute upper-left Y:\\s+(-?\\d+)");
  if (!std::regex_search(out, x, kX) || !std::regex_search(out, y, kY)) {
    ADD_FAILURE() << "xwininfo said: " << out;
    return {};
  }
  return {std::stoi(x[1]), std::stoi(y[1])};
}

// A press and release of the left button at a screen point.
void ClickAt(QPoint p) {
  Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
           QStringLiteral("1")});
}

// Handles window messages until the condition holds (true) or a few seconds have passed (false).
bool PumpUntil(const std::function<bool()>& condition) {
  const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() >= until) return false;
    ui::PumpFor(5);
  }
  return true;
}

// Long enough for the window manager to confirm every move asked for so far.
void LetTheWindowManagerCatchUp() { ui::PumpFor(400); }

class EffectPanelUnderWindowManager : public ::testing::Test, WithTestApp {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run me under run_under_xvfb.sh";
    session_.Windows.Form1 = &main_;
    session_.Windows.Form3 = &panel_;
    main_.Show();  // centred on the screen
    ASSERT_TRUE(PumpUntil([&] { return main_.isVisible() && ServerPlace(main_) == main_.pos(); }))
        << "the main window is at " << ServerPlace(main_).x() << ", " << ServerPlace(main_).y();
    LetTheWindowManagerCatchUp();
    home_ = ServerPlace(main_);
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

  // The effects button of the main window, and the panel slid out and still.
  void OpenThePanel() {
    ClickOnMain({680 + 33, 422 + 12});
    ASSERT_TRUE(PumpUntil([&] { return Docked(); })) << "the panel did not open";
  }

  QPoint home_;
  TConverterSession session_;
  TForm1 main_{session_};
  TForm3 panel_{session_};
};

}  // namespace

TEST_F(EffectPanelUnderWindowManager, TwentyOpenChooseAndShutCyclesLeaveTheMainWindowWhereItWas) {
  const QPoint home = home_;
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    OpenThePanel();
    ASSERT_EQ(ServerPlace(panel_), home + QPoint(790 - 2, 0));
    // Every fifth cycle the panel is shut by its close button; the others choose an effect.
    const int tag = cycle % 12;
    if (cycle % 5 == 4)
      ClickOnPanel({144 + 22, 9});
    else
      ClickOnPanel({100, 28 + 40 * tag + 20});
    ASSERT_TRUE(PumpUntil([&] { return !panel_.isVisible(); })) << "the panel did not shut";
    if (cycle % 5 != 4) {
      EXPECT_EQ(main_.ChosenEffect(), FrameEffectOfTag(tag));
    }
    LetTheWindowManagerCatchUp();
    ASSERT_EQ(ServerPlace(main_), home);
    ASSERT_EQ(main_.pos(), home);
    EXPECT_TRUE(main_.QorButton1->isEnabled());
  }
}

TEST_F(EffectPanelUnderWindowManager, DraggingTheDockedPanelByHandDragsTheMainWindowAlong) {
  OpenThePanel();
  LetTheWindowManagerCatchUp();
  const QPoint start = ServerPlace(panel_) + QPoint(60, 10);  // the background above the buttons
  Xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
           QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step)
    Xdotool({QStringLiteral("mousemove"), QString::number(start.x() - 12 * step),
             QString::number(start.y() + 7 * step)});
  Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  LetTheWindowManagerCatchUp();

  const QPoint panelPlace = ServerPlace(panel_);
  EXPECT_NE(panelPlace, home_ + QPoint(790 - 2, 0)) << "the drag did not move the panel";
  EXPECT_EQ(ServerPlace(main_), panelPlace - QPoint(790 - 2, 0));
  EXPECT_TRUE(session_.Flags.PanelDocked);

  // Shut, the panel leaves the main window where the drag took it.
  const QPoint dragged = ServerPlace(main_);
  ClickOnPanel({144 + 22, 9});
  ASSERT_TRUE(PumpUntil([&] { return !panel_.isVisible(); }));
  LetTheWindowManagerCatchUp();
  EXPECT_EQ(ServerPlace(main_), dragged);
}

TEST_F(EffectPanelUnderWindowManager, DraggingTheMainWindowByHandTakesTheDockedPanelAlong) {
  OpenThePanel();
  LetTheWindowManagerCatchUp();
  const QPoint start = ServerPlace(main_) + QPoint(400, 20);  // the background beside the title
  Xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
           QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step)
    Xdotool({QStringLiteral("mousemove"), QString::number(start.x() - 9 * step),
             QString::number(start.y() + 11 * step)});
  Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  LetTheWindowManagerCatchUp();

  const QPoint mainPlace = ServerPlace(main_);
  EXPECT_NE(mainPlace, home_) << "the drag did not move the main window";
  EXPECT_EQ(ServerPlace(panel_), mainPlace + QPoint(790 - 2, 0));
  ClickOnPanel({100, 28 + 40 * 3 + 20});
  ASSERT_TRUE(PumpUntil([&] { return !panel_.isVisible(); }));
  LetTheWindowManagerCatchUp();
  EXPECT_EQ(ServerPlace(main_), mainPlace);
}
