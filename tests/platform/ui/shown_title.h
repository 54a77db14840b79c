#pragma once
// The title a window shows. On a real X11 display it is what the window manager reads, the
// window's WM_NAME and _NET_WM_NAME as xprop prints them (both, when they differ); elsewhere the
// widget's own window title.
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdio>
#include <string>

#include "server_wait.h"
#include "ui/pump.h"

namespace titles {

// The value of one property line of xprop ("NAME(TYPE) = "value""); empty when it is missing.
inline std::string PropertyValue(const std::string& output, const std::string& name) {
  const std::size_t at = output.find(name + "(");
  if (at == std::string::npos) return {};
  const std::size_t open = output.find("= \"", at);
  const std::size_t end = output.find('\n', at);
  const std::size_t close = output.rfind('"', end);
  if (open == std::string::npos || close == std::string::npos || close < open + 3) return {};
  return output.substr(open + 3, close - open - 3);
}

// What xprop prints of the window's title properties.
inline std::string ServerTitle(const QWidget& window) {
  const std::string command = "xprop -id " + std::to_string(window.winId()) + " WM_NAME _NET_WM_NAME 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[1024];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  const std::string name = PropertyValue(output, "WM_NAME"), netName = PropertyValue(output, "_NET_WM_NAME");
  return name == netName ? name : name + " | " + netName;
}

// In UTF-8. On a real X11 display the title is read again, handling window messages in between,
// until the X server holds the one expected or the deadline passes (server_wait.h): the server
// takes its time over a new window on a busy machine. The title read last is returned.
inline std::string ShownTitle(QWidget& window, const std::string& expected) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return window.windowTitle().toStdString();
  return server_wait::ReadUntil([&] { return ServerTitle(window); },
                                [&](const std::string& title) { return title == expected; }, [] { ui::PumpFor(10); });
}

}  // namespace titles
