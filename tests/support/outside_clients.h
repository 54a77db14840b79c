#pragma once
// The outside X clients a window test runs (xdotool for input, xwininfo and xprop to read what
// the X server holds), each while the program goes on handling its window messages as it would
// while the user works. Only what the server holds counts; see server_wait.h for reading it again
// until it shows what a test expects.
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>

#include "server_wait.h"
#include "ui/pump.h"

namespace outside_clients {

// Runs an outside program and returns its standard output. The run is one read of the server,
// whole even after a wait has run out; kDeadline only bounds a program that hangs, which counts as
// a wait run out.
inline std::string RunPumping(const QString& program, const QStringList& arguments) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = server_wait::kDeadline;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(static_cast<int>(std::chrono::milliseconds(deadline).count()))) {
    ADD_FAILURE() << program.toStdString() << " could not be started";
    return {};
  }
  const Clock::time_point until = Clock::now() + deadline;
  while (process.state() != QProcess::NotRunning && Clock::now() < until) ui::PumpFor(5);
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
    server_wait::Missed();
  }
  return process.readAllStandardOutput().toStdString();
}

inline void Xdotool(const QStringList& arguments) { RunPumping(QStringLiteral("xdotool"), arguments); }

// A press and release of the left button at a screen point.
inline void ClickAt(QPoint p) {
  Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
           QStringLiteral("1")});
}

// A press at a screen point, ten steps of the pointer and the release, sent as a hand would.
inline void DragFrom(QPoint start, QPoint step) {
  Xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
           QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int i = 1; i <= 10; ++i)
    Xdotool({QStringLiteral("mousemove"), QString::number(start.x() + step.x() * i),
             QString::number(start.y() + step.y() * i)});
  Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// What the X server holds of a window: its place in screen coordinates, and whether it is on show
// (the window manager maps a window once it has placed it).
struct ServerWindow {
  QPoint place;
  bool viewable = false;
};

inline ServerWindow ReadServer(const QWidget& window) {
  const std::string out =
      RunPumping(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
  std::smatch x, y;
  static const std::regex kX("Absolute upper-left X:\\s+(-?\\d+)"), kY("Absolute upper-left Y:\\s+(-?\\d+)");
  if (!std::regex_search(out, x, kX) || !std::regex_search(out, y, kY)) {
    ADD_FAILURE() << "xwininfo said: " << out;
    return {};
  }
  return {{std::stoi(x[1]), std::stoi(y[1])}, out.find("Map State: IsViewable") != std::string::npos};
}

inline QPoint ServerPlace(const QWidget& window) { return ReadServer(window).place; }

// Handles window messages between two reads of what the X server holds.
inline void BetweenReads() { ui::PumpFor(10); }

// Handles window messages until the condition holds (true) or the wait is over (false; one wait
// of the program's, server_wait.h). The window manager sees the clicks first, so the program's
// answer to one waits for it too.
inline bool PumpUntil(const std::function<bool()>& condition) {
  const server_wait::Wait wait;
  while (!condition()) {
    if (wait.Over()) return false;
    ui::PumpFor(5);
  }
  return true;
}

// Handles window messages for a moment. Only for a check that something does not change, where
// there is no state to wait for: a change that should not happen gets this long to show.
inline void Settle() { ui::PumpFor(400); }

}  // namespace outside_clients
