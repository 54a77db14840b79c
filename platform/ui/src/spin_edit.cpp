#include "ui/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "ui/key_hooks.h"

namespace {

bool ParseNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

bool ParseNumber(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

template <class Number>
TNumberSpinEdit<Number>::TNumberSpinEdit(QWidget* parent) : Box(parent) {
  if constexpr (std::is_same_v<Number, double>) this->setDecimals(2);
  this->setRange(0, 100);
  this->setKeyboardTracking(true);
  this->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // Only changes that pass the signal blocker below reach the handler: the user's.
  QObject::connect(this, &Box::valueChanged, this, [this] { Changed(); });
}

template <class Number>
void TNumberSpinEdit<Number>::SetSilently(Number value) {
  const QSignalBlocker blocker(this);
  this->setValue(value);
}

template <class Number>
void TNumberSpinEdit<Number>::SetRange(Number minValue, Number maxValue) {
  // A value clamped into the new range is no change of the user's.
  const QSignalBlocker blocker(this);
  this->setRange(minValue, maxValue);
}

template <class Number>
void TNumberSpinEdit<Number>::SetValue(Number value) {
  SetSilently(std::clamp(value, this->minimum(), this->maximum()));
  Changed();
}

template <class Number>
void TNumberSpinEdit<Number>::SetText(const QString& text) {
  Number value{};
  if (!ParseNumber(text, value)) return;
  value = std::clamp(value, this->minimum(), this->maximum());
  if (value == this->value()) return;
  SetSilently(value);
  Changed();
}

template <class Number>
QString TNumberSpinEdit<Number>::Text() const {
  return this->lineEdit()->text();
}

template <class Number>
QString TNumberSpinEdit<Number>::textFromValue(Number value) const {
  if constexpr (std::is_same_v<Number, double>)
    return QString::number(value, 'g', 10);
  else
    return Box::textFromValue(value);
}

template <class Number>
void TNumberSpinEdit<Number>::Changed() {
  if (OnChange) OnChange(this);
}

// Keys come here, not to the inner editor: the editor's focus proxy is the spin box, which takes
// every key press and hands the ones it does not use itself (all but the arrows and page keys) to
// the editor directly, past any event filter on it.
template <class Number>
void TNumberSpinEdit<Number>::keyPressEvent(QKeyEvent* event) {
  if (!ui::RunKeyHooks(this, *event, OnKeyDown, OnKeyPress)) return;
  Box::keyPressEvent(event);
}

template class TNumberSpinEdit<int>;
template class TNumberSpinEdit<double>;
