/*
 * A non-editable combo box that reports a user's pick through OnChange; SetItems replaces the
 * whole list.
 */
#include "ui/combo_box.h"

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this] {
    if (OnChange) OnChange(this);
  });
}

void TComboBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
}
