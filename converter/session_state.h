#pragma once
// The converter's session: the opened video, the playback, the chosen range and output, the flags
// that guard re-entry while long work pumps messages, the answers of the message dialog, the
// splash, and the windows. Exactly one exists while the program runs; the program entry makes it,
// every window is handed it when it is made and keeps a reference to it, and nothing else of the
// converter holds state of its own beyond the window it belongs to. Touched only on the
// user-interface thread. Times are signed 64-bit microseconds.
//
// The state is grouped by what it is about, one struct each, so that a part of the program can be
// handed the group it works on (the conversion run takes the video and range state, say) rather
// than the whole session.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/message_answer.h"
#include "engine/video_range.h"
#include "ui/application.h"

class TBitmap;
class TForm1;
class TRUN_FORM;
class Tlogo_flash;
class Tsure_Form;
class Tabout_form;
class TForm3;

// The plain flags the forms guard re-entry with while long work pumps messages.
struct TSessionFlags {
  bool Stopped = true;             // no playback loop is running
  bool UpdatingEdits = false;      // the program itself is writing the six time fields
  bool EscapeHeld = false;         // the Escape key is down
  bool ConversionRunning = false;  // a conversion run is under way
  bool CancelRequested = false;    // the user asked the running conversion to stop
  bool PanelDocked = false;        // the effect panel sits against the main window; moves join
};

// The timeline's marker drag.
struct TMarkerDrag {
  std::int32_t DragX = 0;          // screen x of the mouse at the last drag step
  bool Dragging = false;           // a marker press was seen and no release handled yet
  std::int32_t DragStartLeft = 0;  // the pressed marker's Left at the press; a refused drop goes back there
};

// The message dialog: what to ask, and the answer of the last question shown.
struct TMessageState {
  TMessageMode MessageMode = TMessageMode::OkCancel;
  QString MessageText;
  bool AnswerOK = false;
  bool AnswerYesToAll = false;
  bool AnswerCancel = false;
};

// The splash's fade.
struct TSplashState {
  int SplashAlpha = 0;             // the alpha value to be shown next
  bool SplashFadingOut = false;
};

// The windows: made by the program entry in a fixed order and freed by it (the splash once it has
// been shown); each is null until it is made. Not owned here.
struct TConverterWindows {
  TForm1* Form1 = nullptr;            // the main window, the application's main form
  TRUN_FORM* RUN_FORM = nullptr;      // the conversion settings dialog
  Tabout_form* about_form = nullptr;  // the about box
  Tlogo_flash* logo_flash = nullptr;  // the splash
  Tsure_Form* sure_Form = nullptr;    // the message dialog
  TForm3* Form3 = nullptr;            // the effect panel
};

struct TConverterSession {
  TConverterSession();
  ~TConverterSession();
  TConverterSession(const TConverterSession&) = delete;
  TConverterSession& operator=(const TConverterSession&) = delete;

  TVideoRange Video;
  TSessionFlags Flags;
  TMarkerDrag Drag;
  TMessageState Message;
  TSplashState Splash;
  TConverterWindows Windows;

  // --- the program --------------------------------------------------------------------------------
  // The program's folder, ending in the path separator; empty where the program's own file is not
  // known (os::ProgramFolder), and then the video libraries, the settings and the help are not.
  std::string AppFolder;
  std::unique_ptr<TBitmap> TimelineBitmap;  // owned: the timeline track's work bitmap
  ui::HHOOK MouseHook = 0;         // the hook that drags the timeline markers
};
