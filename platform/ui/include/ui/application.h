#pragma once
// The application object of the form layer: the Qt application with the habits the forms rely on.
// It owns the message pump, tells the forms of keys before their controls see them (key preview),
// passes every mouse message through the installed mouse hooks first, and turns a failure that
// escapes an event handler into the standard error box instead of letting it cross Qt.
#include <QApplication>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>

#include "ui/pump.h"

class TForm;
class QWidget;

namespace ui {

// Mouse messages as a mouse hook sees them.
enum class TMouseMessage {
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
};

struct TMouseHookStruct {
  TMouseMessage message;
  QPoint pt;            // the pointer in screen coordinates
  QWidget* hwnd;        // the control that receives the message
};

// A hook sees each mouse message before it is delivered; it can never swallow one.
using TMouseHookProc = std::function<void(const TMouseHookStruct&)>;
using HHOOK = int;  // 0 is no hook

}  // namespace ui

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The one instance, or nullptr before it is made.
  static TApplication* Instance();

  // The application's title: the caption of the plain message boxes that name no other, and the
  // program's name to the window system (its window class). It is never added to window titles.
  void SetTitle(const QString& title);
  QString Title() const { return title_; }

  // The first form made through CreateForm becomes the main form; closing it ends the program.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    if (!mainForm_) mainForm_ = form;
    return form;
  }
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // Shows the main form and runs the message loop until the program ends.
  int Run();
  // Runs every handler that is due, then returns (the programs' one pump, ui::PumpOnce).
  void ProcessMessages();
  void Minimize();
  void Terminate();
  bool Terminated() const { return terminated_; }

  ui::HHOOK SetMouseHook(ui::TMouseHookProc proc);
  bool UnhookMouseHook(ui::HHOOK hook);

  // Where the pointer was at the last mouse message, in screen coordinates.
  QPoint LastMousePos() const { return lastMousePos_; }

  // Shows a failure that escaped an event handler with its own text, in a box that belongs to
  // owner (the handler's window; null for none).
  void ShowException(const QString& text, const QWidget* owner = nullptr);

  bool notify(QObject* receiver, QEvent* event) override;

private:
  bool PreviewKey(QObject* receiver, QEvent* event);
  void RunMouseHooks(QObject* receiver, QEvent* event);

  QString title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::map<ui::HHOOK, ui::TMouseHookProc> hooks_;
  ui::HHOOK nextHook_ = 1;
  QPoint lastMousePos_;
};

// The application object, as the forms call it.
inline TApplication* Application() { return TApplication::Instance(); }
