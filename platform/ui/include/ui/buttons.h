#pragma once
// Check boxes, radio buttons and caption buttons. A check box or radio button runs its click
// handler whenever its checked state changes, also when code sets it; a speed button runs it on a
// click.
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

class TCheckBox : public QCheckBox {
public:
  explicit TCheckBox(QWidget* parent = nullptr);
  void SetCaption(const QString& caption) { setText(caption); }
  QString Caption() const { return text(); }
  void SetChecked(bool checked) { setChecked(checked); }
  bool Checked() const { return isChecked(); }
  std::function<void(QObject* sender)> OnClick;
};

class TRadioButton : public QRadioButton {
public:
  explicit TRadioButton(QWidget* parent = nullptr);
  void SetCaption(const QString& caption) { setText(caption); }
  void SetChecked(bool checked) { setChecked(checked); }
  bool Checked() const { return isChecked(); }
  std::function<void(QObject* sender)> OnClick;
};

class TSpeedButton : public QToolButton {
public:
  explicit TSpeedButton(QWidget* parent = nullptr);
  void SetCaption(const QString& caption) { setText(caption); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  std::function<void(QObject* sender)> OnClick;
};
