#pragma once
// The one application object of a form test program, made on first use and kept to the end.
#include "ui/application.h"

inline TApplication* TestApp() {
  static TApplication* app = [] {
    static int argc = 1;
    static char name[] = "tarnivo-test";
    static char* argv[] = {name, nullptr};
    return new TApplication(argc, argv);
  }();
  return app;
}

// A base for fixtures whose members are widgets: it makes the application before they are made.
struct WithTestApp {
  WithTestApp() { TestApp(); }
};
