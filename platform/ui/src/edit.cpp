#include "ui/edit.h"

#include <QKeyEvent>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

void TEdit::SetFlat(bool flat) { setFrame(!flat); }

void TEdit::SetEmptyPopupMenu() { setContextMenuPolicy(Qt::PreventContextMenu); }

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) {
    ui::TKey key = ui::VirtualKeyFromQt(event->key());
    OnKeyDown(this, key, ui::ShiftStateOf(event->modifiers()));
  }
  if (OnKeyPress && !event->text().isEmpty()) {
    QChar c = event->text().front();
    OnKeyPress(this, c);
    if (c.isNull()) return;
  }
  QLineEdit::keyPressEvent(event);
}
