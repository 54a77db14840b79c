#pragma once
// The converter's start: the application, the session, its windows in their fixed order, the
// splash, and the message loop with the main window on screen. Returns the program's exit code.
int RunConverter(int argc, char** argv);

struct TConverterSession;

// Makes the windows in their start-up order (the main window first, so that its creation runs
// before any other window exists) and records them in the session. Needs the application object.
void CreateConverterForms(TConverterSession& session);
// Centres the splash on the screen, shows it modally and frees it.
void ShowSplash(TConverterSession& session);
// Frees every window that is left, in the reverse order of their making.
void DestroyConverterForms(TConverterSession& session);
