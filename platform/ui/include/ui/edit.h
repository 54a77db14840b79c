#pragma once
// A one-line edit. Its change handler runs whenever the text changes, also when code writes it;
// writing the text it already has is no change.
#include <QLineEdit>

#include <functional>

#include "ui/virtual_keys.h"

class TEdit : public QLineEdit {
public:
  explicit TEdit(QWidget* parent = nullptr);

  void SetText(const QString& text) { setText(text); }
  QString Text() const { return text(); }
  void SetMaxLength(int length) { setMaxLength(length); }
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
  // A flat edit without a frame, drawn as part of the window's picture.
  void SetFlat(bool flat);
  // An empty context menu: the edit offers no clipboard menu.
  void SetEmptyPopupMenu();

  std::function<void(QObject* sender)> OnChange;
  std::function<void(QObject* sender, ui::TKey& key, ui::TShiftState shift)> OnKeyDown;
  std::function<void(QObject* sender, QChar& key)> OnKeyPress;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
