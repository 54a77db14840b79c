/*
 * A line edit that reports every text change through OnChange and lets the key hooks see each key
 * first.
 */
#include "ui/edit.h"

#include <QKeyEvent>

#include "ui/key_hooks.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

void TEdit::SetFlat(bool flat) { setFrame(!flat); }

void TEdit::SetEmptyPopupMenu() { setContextMenuPolicy(Qt::PreventContextMenu); }

void TEdit::keyPressEvent(QKeyEvent* event) {
  // When RunKeyHooks gives false the key stops here and QLineEdit never handles it.
  if (!ui::RunKeyHooks(this, *event, OnKeyDown, OnKeyPress)) return;
  QLineEdit::keyPressEvent(event);
}
