#pragma once
// The uninstaller's start: the application titled "Tarnivo Uninstall", the one window (whose
// creation decides what the run does), and the message loop.
int RunUninstall(int argc, char** argv);
