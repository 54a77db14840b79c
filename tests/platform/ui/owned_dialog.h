#pragma once
// A dialog of Qt's own (file, folder, colour, message box) as it stands while it is up: the window
// it belongs to, and whether it is drawn in the platform's look, not in a style sheet it took on
// from a window it is a child of.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace owned_dialog {

// Runs body with the modal dialog that open shows, once it is up, then closes the dialog (and any
// other of its kind left up, so that a failing check cannot leave the test waiting on it). open
// shows the dialog before it handles any window message. False when no such dialog came up.
template <typename Dialog>
bool WhileUp(const std::function<void()>& open, const std::function<void(Dialog& dialog)>& body) {
  bool up = false;
  QTimer once;  // ends with the call, should open never handle messages
  once.setSingleShot(true);
  QObject::connect(&once, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      up = true;
      body(*dialog);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) d->reject();
  });
  once.start(0);
  open();
  return up;
}

// The window the dialog is transient for, null for none.
inline const QWindow* TransientParent(const QWidget& dialog) {
  const QWindow* handle = dialog.windowHandle();
  return handle ? handle->transientParent() : nullptr;
}

// The dialog is a window of the dialog kind, no child of another widget, with no style sheet of its
// own, and each of its labels on show has the platform's text colour, which stands out from the
// dialog's background.
inline void ExpectPlatformLook(const QWidget& dialog) {
  EXPECT_EQ(dialog.parentWidget(), nullptr) << "it is a child of " << dialog.parentWidget()->objectName().toStdString();
  EXPECT_EQ(dialog.windowType(), Qt::Dialog);
  EXPECT_TRUE(dialog.styleSheet().isEmpty());
  const QColor background = dialog.palette().color(dialog.backgroundRole());
  int labels = 0;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    ++labels;
    const QColor text = label->palette().color(label->foregroundRole());
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_EQ(text.name().toStdString(), QApplication::palette(label).color(QPalette::WindowText).name().toStdString());
    EXPECT_GE(std::abs(text.lightness() - background.lightness()), 128)
        << text.name().toStdString() << " on " << background.name().toStdString();
  }
  EXPECT_GT(labels, 0) << "no label on show";
}

}  // namespace owned_dialog
