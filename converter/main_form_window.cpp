// The main window as a window: creation, showing, closing, dragging, keys, the preview click and
// the buttons that lead out of it.
#include <QIcon>

#include "video/av_probe.h"
#include "about_form.h"
#include "form_pictures.h"
#include "gdi/bitmap.h"
#include "main_form.h"
#include "maker_links.h"
#include "os/program_folder.h"
#include "os/shell_open.h"
#include "session_state.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/screen.h"
#include "ui/window_region.h"

TForm1::TForm1(TConverterSession& session) : Session(session) {
  setObjectName(QStringLiteral("Form1"));
  SetBorderless();
  SetClientSize(790, 530);
  SetCaption(QStringLiteral("Tarnivo"));
  setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
  setFont(ui::DefaultFormFont());
  setStyleSheet(FormStyleSheet());
  SetKeyPreview(true);
  CreateComponents();
  BindHandlers();
  SetUpEffectPanelAndCapture();
  FormCreate();
}

TForm1::~TForm1() { ReleaseSessionObjects(); }

void TForm1::BindHandlers() {
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnKeyDown = [this](ui::TKey& key, ui::TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](ui::TKey& key, ui::TShiftState shift) { FormKeyUp(key, shift); };
  MAIN_IMAGE->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    MAIN_IMAGEMouseDown(s, b, sh, x, y);
  };
  display->OnClick = [this](QObject* s) { displayClick(s); };
  EXIT_BUTTON->OnClick = [this](QObject* s) { EXIT_BUTTONClick(s); };
  MIN_BUTTON->OnClick = [this](QObject* s) { MIN_BUTTONClick(s); };
  ABOUT_BUTTON->OnClick = [this](QObject* s) { ABOUT_BUTTONClick(s); };
  HELP_BUTTON->OnClick = [this](QObject* s) { HELP_BUTTONClick(s); };
  HOME_BUTTON->OnClick = [this](QObject* s) { HOME_BUTTONClick(s); };
  EMAIL_BUTTON->OnClick = [this](QObject* s) { EMAIL_BUTTONClick(s); };
  BindVideoHandlers();
  BindTimelineHandlers();
  BindOptionHandlers();
}

void TForm1::FormCreate() {
  SetWindowRgn(ui::StandardWindowRegion(Width(), Height()));
  if (auto* app = Application())
    Session.MouseHook = app->SetMouseHook([this](const ui::TMouseHookStruct& m) { TimelineMouseHook(m); });
  // Where the program's own file is not known, nor is its folder: it stays empty, and nothing of
  // the program's is then loaded, read or written from the working folder in its stead.
  const std::filesystem::path programFolder = os::ProgramFolder();
  Session.AppFolder = programFolder.empty() ? std::string() : os::IncludeTrailingPathDelimiter(programFolder.string());
  Session.Video.PositionState.FrameRate = 0;
  Session.Video.PositionState.FrameCount = 0;
  Session.Video.KeepAspect = true;
  Session.Video.OutputAspect = 0.0;
  Session.Flags.UpdatingEdits = false;
  Session.TimelineBitmap = std::make_unique<TBitmap>();
  OpenDialog1.Options = ui::TOpenOptions{.HideReadOnly = true, .FileMustExist = true, .EnableSizing = true};
  for (TQorButton* b : {PLAY_BUTTON, PAUSE_BUTTON, STOP_BUTTON, PREV_BUTTON, NEXT_BUTTON, CAP_BUTTON})
    b->setEnabled(false);
  // The video libraries are not loaded here; the first open loads them.
  Probe = std::make_unique<TAVProbe>();
  FrameBitmap = std::make_unique<TBitmap>();
  DisplayBitmap = std::make_unique<TBitmap>(display->width(), display->height());
}

void TForm1::FormShow() {
  move(ui::CentredOrigin(0, ui::ScreenWidth(), Width()), ui::CentredOrigin(0, ui::ScreenHeight(), Height()));
}

void TForm1::FormCloseQuery(bool& canClose) {
  // The probe and the bitmaps stay until the window is destroyed: a loop that is pumping messages
  // right now returns through this handler's caller and must still find them.
  StopRunningLoops();
  canClose = true;
}

void TForm1::StopRunningLoops() {
  Session.Flags.Stopped = true;
  Session.Flags.EscapeHeld = true;
  Timer1.SetEnabled(false);
}

void TForm1::ReleaseSessionObjects() {
  Probe.reset();
  FrameBitmap.reset();
  DisplayBitmap.reset();
  if (Session.MouseHook != 0) {
    if (auto* app = Application()) app->UnhookMouseHook(Session.MouseHook);
    Session.MouseHook = 0;
  }
  Session.TimelineBitmap.reset();
}

void TForm1::MAIN_IMAGEMouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { DragMove(); }

void TForm1::FormKeyDown(ui::TKey& key, ui::TShiftState) {
  // The key is not consumed: it goes on to the focused control as well.
  if (key == ui::VK_SPACE) {
    if (Session.Flags.Stopped)
      PLAY_BUTTONClick(this);
    else
      PAUSE_BUTTONClick(this);
  } else if (key == ui::VK_ESCAPE) {
    Session.Flags.EscapeHeld = true;
  }
}

void TForm1::FormKeyUp(ui::TKey& key, ui::TShiftState) {
  if (key == ui::VK_ESCAPE) Session.Flags.EscapeHeld = false;
}

void TForm1::displayClick(QObject*) {
  if (Session.Flags.Stopped)
    PLAY_BUTTONClick(this);
  else
    PAUSE_BUTTONClick(this);
}

void TForm1::EXIT_BUTTONClick(QObject*) { Close(); }

void TForm1::MIN_BUTTONClick(QObject*) {
  if (auto* app = Application()) app->Minimize();
}

void TForm1::ABOUT_BUTTONClick(QObject*) {
  if (Session.Windows.about_form && !Session.Windows.about_form->Visible()) Session.Windows.about_form->ShowModal(this);
}

void TForm1::HELP_BUTTONClick(QObject*) {
  if (Session.AppFolder.empty()) return;  // no program folder known: no help file of ours
  // The installation writes the name in another case than the program asks for it.
  os::ShellOpen(os::ShellVerb::Open, os::FindFileIgnoringCase(Session.AppFolder, "Tarnivo Help.CHM").string());
}

void TForm1::HOME_BUTTONClick(QObject*) { os::ShellOpen(os::ShellVerb::Default, kMakerHomePage); }

void TForm1::EMAIL_BUTTONClick(QObject*) {
  os::ShellOpen(os::ShellVerb::Open, std::string("MAILTO:") + kSupportMail);
}
