#pragma once
// A form: a top-level window with the habits of the converter's windows. It can be borderless with
// a window region, stay on top, fade through a per-window alpha value, be dragged by its
// background, see keys before its controls do, be shown modally with its answer read back, and
// belong to the window it was opened from.
#include <QRegion>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

#include "ui/virtual_keys.h"

class QEventLoop;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TForm : public QWidget {
public:
  explicit TForm(QWidget* owner = nullptr);
  ~TForm() override;

  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetLeft(int left) { move(left, y()); }
  void SetTop(int top) { move(x(), top); }
  // The client area; the borderless forms are exactly this size.
  void SetClientSize(int width, int height);
  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  QString Caption() const { return windowTitle(); }

  // No border and no caption bar.
  void SetBorderless();
  void SetStayOnTop(bool onTop);

  // The window's visible shape; an empty region means the whole rectangle.
  void SetWindowRgn(const QRegion& region);
  QRegion WindowRgn() const { return region_; }

  // Per-window alpha blending: 0 is fully transparent, 255 opaque.
  void SetAlphaBlend(bool on);
  void SetAlphaBlendValue(int alpha);
  int AlphaBlendValue() const { return alpha_; }

  // Key preview: OnKeyDown and OnKeyUp see every key of the form before the focused control does;
  // a handler that sets the key to 0 keeps it from the control.
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }
  std::function<void(ui::TKey& key, ui::TShiftState shift)> OnKeyDown;
  std::function<void(ui::TKey& key, ui::TShiftState shift)> OnKeyUp;

  std::function<void()> OnShow;
  // Asked before the form closes; clearing the flag keeps it open.
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void()> OnClose;
  // The window has moved on the screen (by the user or by code). A move made by code is told once,
  // when it is made; the window system's later word that the window has reached a place the code
  // gave it is not a move of its own and is not told again.
  std::function<void()> OnMove;

  // Shows the form and runs a message loop until the form closes or sets a modal result; the
  // form is then hidden. A visible form cannot be shown modally (EInvalidOperation).
  // owner: the window the form is opened from, which it belongs to while it is shown (see
  // ui::SetTransientOwner); null for none.
  int ShowModal(const QWidget* owner = nullptr);
  bool Modal() const { return modalLoop_ != nullptr; }
  void SetModalResult(int result);
  int ModalResult() const { return modalResult_; }

  // Shows the form above the others; owner as for ShowModal.
  void Show(const QWidget* owner = nullptr);
  void Hide() { hide(); }
  bool Visible() const { return isVisible(); }
  // Closes the form after asking OnCloseQuery: a modal form ends its showing with mrCancel, the
  // main form ends the program, any other form is hidden.
  void Close();

  // Moves the form with the pointer until the mouse button is released, as a press on a caption
  // bar would: the mouse capture is released and the window system's move loop runs, or ours
  // where the platform has none.
  void DragMove();
  bool ManualDragActive() const { return manualDrag_; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TApplication;
  void EndManualDrag();
  void SetOwner(const QWidget* owner);
  void ShowAbove();  // shows, raises and activates the form as it is

  QRegion region_;
  bool alphaBlend_ = false;
  int alpha_ = 255;
  bool keyPreview_ = false;
  int modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
  bool manualDrag_ = false;
  QPoint dragOffset_;
  // The places the code moved the window to, oldest first, that the window system has not yet
  // confirmed. It confirms them in the order asked, and a window manager may do so long after the
  // code has moved on, even after a place it asked for later.
  std::deque<QPoint> unconfirmedMoves_;
};

namespace ui {

// The one rule of a window's owner: window, about to be shown, is made transient for the top-level
// window of owner (the window system's WM_TRANSIENT_FOR), so that every window manager keeps it
// above that window and on its desktop; null, or an owner whose window is not on show, makes it
// transient for none. The window system names an owner only for a window of the dialog kind; a
// form is made one by TForm. Call it right before the window is shown: the window system reads
// the owner when the window is mapped. window is no child of another widget: the window handle
// made for it here would make every child of its parent a native window too.
void SetTransientOwner(QWidget& window, const QWidget* owner);

}  // namespace ui
