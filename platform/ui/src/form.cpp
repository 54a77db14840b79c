#include "ui/form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

#include "ui/application.h"
#include "ui/ui_exceptions.h"

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() {
  if (modalLoop_) modalLoop_->quit();
  if (manualDrag_) EndManualDrag();
  if (auto* app = Application(); app && app->MainForm() == this) app->SetMainForm(nullptr);
}

void TForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TForm::SetBorderless() { setWindowFlag(Qt::FramelessWindowHint, true); }

void TForm::SetStayOnTop(bool onTop) { setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

void TForm::SetWindowRgn(const QRegion& region) {
  region_ = region;
  if (region.isEmpty())
    clearMask();
  else
    setMask(region);
  update();
}

void TForm::SetAlphaBlend(bool on) {
  alphaBlend_ = on;
  setWindowOpacity(alphaBlend_ ? alpha_ / 255.0 : 1.0);
}

void TForm::SetAlphaBlendValue(int alpha) {
  alpha_ = std::clamp(alpha, 0, 255);
  if (!alphaBlend_) return;
  setWindowOpacity(alpha_ / 255.0);
  // The window system's connection sends a property change only when something else flushes it
  // (the next input event, say); a repaint of the window is flushed at once and takes it along.
  if (isVisible()) repaint();
}

namespace {

// The window that owns a window shown from owner: owner's top-level window while it is on show.
const QWidget* OwnerWindow(const QWidget& window, const QWidget* owner) {
  const QWidget* top = owner ? owner->window() : nullptr;
  return top && top != &window && top->isVisible() ? top : nullptr;
}

}  // namespace

namespace ui {

void SetTransientOwner(QWidget& window, const QWidget* owner) {
  const QWidget* top = OwnerWindow(window, owner);
  window.winId();  // makes the window handle that carries the owner
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(top ? top->windowHandle() : nullptr);
}

}  // namespace ui

void TForm::SetOwner(const QWidget* owner) {
  // X11 names the owner (WM_TRANSIENT_FOR) of a dialog, never of a plain window, so a form with an
  // owner is a dialog; a form of a kind of its own (the splash) stays one. A change of kind makes
  // the window anew, so it is made only when the form changes between having an owner and not.
  const Qt::WindowType type = windowType();
  const Qt::WindowType kind = OwnerWindow(*this, owner) ? Qt::Dialog : Qt::Window;
  if ((type == Qt::Window || type == Qt::Dialog) && type != kind)
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | kind);
  ui::SetTransientOwner(*this, owner);
}

void TForm::Show(const QWidget* owner) {
  SetOwner(owner);
  ShowAbove();
}

void TForm::ShowAbove() {
  show();
  raise();
  activateWindow();
}

int TForm::ShowModal(const QWidget* owner) {
  if (isVisible()) throw EInvalidOperation(SCannotShowModal);
  // Before the modality: a change of the form's kind makes its window anew.
  SetOwner(owner);
  modalResult_ = mrNone;
  QEventLoop loop;
  QEventLoop* outer = modalLoop_;
  modalLoop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  ShowAbove();
  if (modalResult_ == mrNone && isVisible()) loop.exec();
  modalLoop_ = outer;
  hide();
  setWindowModality(Qt::NonModal);
  // A loop ended by the program's end, not by the form, counts as cancelled.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (result != mrNone && modalLoop_) modalLoop_->quit();
}

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return;
  if (OnClose) OnClose();
  if (modalLoop_) {
    SetModalResult(mrCancel);
    return;
  }
  hide();
  if (auto* app = Application(); app && app->MainForm() == this) app->Terminate();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous() && OnShow) OnShow();
}

namespace {

// More places than any run of moves waits for; a place whose confirmation never comes (the window
// system found the window there already) must not be kept for ever.
constexpr std::size_t kMaxUnconfirmedMoves = 64;

}  // namespace

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!event->spontaneous()) {
    unconfirmedMoves_.push_back(pos());
    if (unconfirmedMoves_.size() > kMaxUnconfirmedMoves) unconfirmedMoves_.pop_front();
  } else if (auto it = std::find(unconfirmedMoves_.begin(), unconfirmedMoves_.end(), pos());
             it != unconfirmedMoves_.end()) {
    // The window system reports a place the code asked for: the code was told when it moved the
    // window there. Any place asked for before it is confirmed by now, or never will be.
    unconfirmedMoves_.erase(unconfirmedMoves_.begin(), it + 1);
    return;
  }
  if (OnMove) OnMove();
}

void TForm::closeEvent(QCloseEvent* event) {
  // The window system asked (a close shortcut, the taskbar): answer as a form closes.
  event->ignore();
  Close();
}

void TForm::DragMove() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
  // No move loop of the window system (offscreen, some X11 setups): follow the pointer ourselves
  // until the button comes up.
  QPoint pointer = Application() ? Application()->LastMousePos() : QCursor::pos();
  dragOffset_ = pointer - pos();
  manualDrag_ = true;
  qApp->installEventFilter(this);
}

void TForm::EndManualDrag() {
  manualDrag_ = false;
  qApp->removeEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (manualDrag_ && qobject_cast<QWidget*>(watched)) {
    if (event->type() == QEvent::MouseMove) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->buttons() == Qt::NoButton) {
        EndManualDrag();
      } else {
        move(me->globalPosition().toPoint() - dragOffset_);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      EndManualDrag();
    }
  }
  return QWidget::eventFilter(watched, event);
}
