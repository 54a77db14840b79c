#pragma once
// The setup's start: the application titled "Setup-TARNIVO", the one window, the message loop.
int RunSetup(int argc, char** argv);
