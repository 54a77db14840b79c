// The splash on a real X server: every fade step reaches the display while the pointer stays still,
// and the splash is a splash window with no task-bar entry. The X server's view is read with xprop,
// an outside client, so only what this program really sent counts; it is read again until it shows
// what the splash holds (server_wait.h), since a busy server takes its time over a request.
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server_wait.h"
#include "session_state.h"
#include "splash_form.h"
#include "test_app.h"

namespace {

std::string Xprop(WId window, const char* property) {
  const std::string command = "xprop -id " + std::to_string(window) + " " + property + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The opacity the X server holds for the window, as 0..255; -1 when the property is not set.
int ServerAlpha(WId window) {
  const std::string out = Xprop(window, "_NET_WM_WINDOW_OPACITY");
  const auto eq = out.find("= ");
  if (eq == std::string::npos) return -1;
  const double value = std::stod(out.substr(eq + 2));
  return static_cast<int>(value / 4294967295.0 * 255.0 + 0.5);
}

// Between two reads the program sleeps rather than handling its window messages: handling them
// sends whatever the connection to the server holds, and would hide a fade step the splash did not
// send itself.
void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// The property's value once it names the atom, or the value read last at the deadline.
std::string XpropNaming(WId window, const char* property, const std::string& atom) {
  return server_wait::ReadUntil([&] { return Xprop(window, property); },
                                [&](const std::string& out) { return out.find(atom) != std::string::npos; }, Sleep);
}

}  // namespace

TEST(SplashOnDisplay, EachFadeStepReachesTheServerAndNoTaskBarEntryIsMade) {
  TestApp();
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run me under run_under_xvfb.sh";
  TConverterSession session;
  Tlogo_flash splash(session);
  struct Sample {
    int shown, server;
  };
  std::vector<Sample> samples;
  std::string windowType, windowState;
  bool typeRead = false;
  // After a step the server never showed, the others are read once: the test has failed already.
  bool serverKeptUp = true;
  // Look every 70 ms from outside, with no input event arriving in between.
  QTimer look;
  look.setInterval(70);
  QObject::connect(&look, &QTimer::timeout, [&] {
    const WId id = splash.winId();
    const int shown = splash.AlphaBlendValue();
    const int server = serverKeptUp ? server_wait::ReadUntil([&] { return ServerAlpha(id); },
                                                             [&](int alpha) { return alpha == shown; }, Sleep)
                                    : ServerAlpha(id);
    serverKeptUp = serverKeptUp && server == shown;
    samples.push_back({shown, server});
    if (!typeRead) {
      typeRead = true;
      windowType = XpropNaming(id, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH");
      windowState = XpropNaming(id, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    }
  });
  splash.OnShow = [&] {
    splash.FormShow();
    look.start();
  };
  splash.ShowModal();
  look.stop();

  EXPECT_NE(windowType.find("_NET_WM_WINDOW_TYPE_SPLASH"), std::string::npos) << windowType;
  // Task bars leave splash windows out (the desktop's window-type rules); the state says on top.
  EXPECT_NE(windowState.find("_NET_WM_STATE_ABOVE"), std::string::npos) << windowState;
  ASSERT_GT(samples.size(), 30u);  // 3.3 s of fade and hold
  int rising = 0, falling = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i].server, samples[i].shown);
    if (i > 0 && samples[i].server > samples[i - 1].server) ++rising;
    if (i > 0 && samples[i].server < samples[i - 1].server) ++falling;
  }
  // The fade arrives in steps, not in one jump at the end.
  EXPECT_GE(rising, 5);
  EXPECT_GE(falling, 8);
}
