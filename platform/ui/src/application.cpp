#include "ui/application.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <vector>

#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/form.h"

namespace {
TApplication* gInstance = nullptr;

bool MouseMessageOf(const QEvent* event, ui::TMouseMessage& message) {
  using M = ui::TMouseMessage;
  const auto* me = static_cast<const QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseMove: message = M::WM_MOUSEMOVE; return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      bool dbl = event->type() == QEvent::MouseButtonDblClick;
      switch (me->button()) {
        case Qt::LeftButton: message = dbl ? M::WM_LBUTTONDBLCLK : M::WM_LBUTTONDOWN; return true;
        case Qt::RightButton: message = dbl ? M::WM_RBUTTONDBLCLK : M::WM_RBUTTONDOWN; return true;
        case Qt::MiddleButton: message = dbl ? M::WM_MBUTTONDBLCLK : M::WM_MBUTTONDOWN; return true;
        default: return false;
      }
    }
    case QEvent::MouseButtonRelease:
      switch (me->button()) {
        case Qt::LeftButton: message = M::WM_LBUTTONUP; return true;
        case Qt::RightButton: message = M::WM_RBUTTONUP; return true;
        case Qt::MiddleButton: message = M::WM_MBUTTONUP; return true;
        default: return false;
      }
    default: return false;
  }
}
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  gInstance = this;
  setFont(ui::DefaultFormFont());
  // The last window to close is always the main form, whose closing ends the program itself.
  setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  if (gInstance == this) gInstance = nullptr;
}

TApplication* TApplication::Instance() { return gInstance; }

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  // Not the display name: a window system platform appends that to every window's title ("Tip —
  // Setup-TARNIVO"), where each window and box carries its own caption alone.
  setApplicationName(title);
}

int TApplication::Run() {
  if (terminated_) return 0;
  if (mainForm_) mainForm_->Show();
  return exec();
}

void TApplication::ProcessMessages() { ui::PumpOnce(); }

void TApplication::Minimize() {
  if (mainForm_) mainForm_->showMinimized();
}

void TApplication::Terminate() {
  terminated_ = true;
  quit();
}

ui::HHOOK TApplication::SetMouseHook(ui::TMouseHookProc proc) {
  if (!proc) return 0;
  ui::HHOOK id = nextHook_++;
  hooks_.emplace(id, std::move(proc));
  return id;
}

bool TApplication::UnhookMouseHook(ui::HHOOK hook) { return hooks_.erase(hook) > 0; }

void TApplication::ShowException(const QString& text, const QWidget* owner) { ui::ShowMessage(text, owner); }

bool TApplication::PreviewKey(QObject* receiver, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) return false;
  auto* form = dynamic_cast<TForm*>(widget->window());
  if (!form || !form->keyPreview_) return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  bool down = event->type() == QEvent::KeyPress;
  // The window system repeats a held key as release-press pairs; only the presses are repeats of
  // the key going down, the releases are not the key coming up.
  if (!down && ke->isAutoRepeat()) return false;
  auto& handler = down ? form->OnKeyDown : form->OnKeyUp;
  if (!handler) return false;
  ui::TKey key = ui::VirtualKeyFromQt(ke->key());
  if (key == 0) return false;
  handler(key, ui::ShiftStateOf(ke->modifiers()));
  return key == 0;
}

void TApplication::RunMouseHooks(QObject* receiver, QEvent* event) {
  // Qt hands a mouse event to the window first and then to the widget under the pointer; the
  // hooks see it once, with the widget that receives it.
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget) return;
  const auto* me = static_cast<const QMouseEvent*>(event);
  lastMousePos_ = me->globalPosition().toPoint();
  ui::TMouseMessage message;
  if (hooks_.empty() || !MouseMessageOf(event, message)) return;
  ui::TMouseHookStruct info{message, lastMousePos_, widget};
  std::vector<ui::TMouseHookProc> procs;
  for (auto& [id, proc] : hooks_) procs.push_back(proc);
  for (auto& proc : procs) proc(info);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (PreviewKey(receiver, event)) return true;
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        RunMouseHooks(receiver, event);
        break;
      default:
        break;
    }
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()), qobject_cast<QWidget*>(receiver));
  } catch (...) {
    ShowException(QStringLiteral("Unknown error"), qobject_cast<QWidget*>(receiver));
  }
  return false;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: fontconfig keeps its caches and the D-Bus library its connection data
// until the process ends, which is not ours to fix; everything else must still be released.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif
