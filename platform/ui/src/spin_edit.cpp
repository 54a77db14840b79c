#include "ui/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {
ui::TShiftState ShiftOf(const QKeyEvent* e) {
  ui::TShiftState s;
  s.Shift = e->modifiers() & Qt::ShiftModifier;
  s.Ctrl = e->modifiers() & Qt::ControlModifier;
  s.Alt = e->modifiers() & Qt::AltModifier;
  return s;
}
}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(0, 100);
  setKeyboardTracking(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  lineEdit()->installEventFilter(this);
  connect(this, &QSpinBox::valueChanged, this, [this] {
    if (!silent_) Changed();
  });
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  silent_ = true;
  setRange(minValue, maxValue);
  silent_ = false;
}

void TSpinEdit::SetValue(int v) {
  silent_ = true;
  setValue(std::clamp(v, minimum(), maximum()));
  silent_ = false;
  Changed();
}

void TSpinEdit::SetText(const QString& text) {
  bool ok = false;
  int v = text.trimmed().toInt(&ok);
  if (!ok) return;
  v = std::clamp(v, minimum(), maximum());
  if (v == value()) return;
  silent_ = true;
  setValue(v);
  silent_ = false;
  Changed();
}

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::Changed() {
  if (OnChange) OnChange(this);
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (OnKeyDown) {
      ui::TKey key = ui::VirtualKeyFromQt(ke->key());
      OnKeyDown(this, key, ShiftOf(ke));
    }
    if (OnKeyPress && !ke->text().isEmpty()) {
      QChar c = ke->text().front();
      OnKeyPress(this, c);
      if (c.isNull()) return true;
    }
  }
  return QSpinBox::eventFilter(watched, event);
}

TFloatSpinEdit::TFloatSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  setDecimals(2);
  setRange(0, 100);
  setKeyboardTracking(true);
  connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!silent_) Changed();
  });
}

void TFloatSpinEdit::SetRange(double minValue, double maxValue) {
  silent_ = true;
  setRange(minValue, maxValue);
  silent_ = false;
}

void TFloatSpinEdit::SetValue(double v) {
  silent_ = true;
  setValue(std::clamp(v, minimum(), maximum()));
  silent_ = false;
  Changed();
}

void TFloatSpinEdit::SetText(const QString& text) {
  bool ok = false;
  double v = text.trimmed().toDouble(&ok);
  if (!ok) return;
  v = std::clamp(v, minimum(), maximum());
  if (v == value()) return;
  silent_ = true;
  setValue(v);
  silent_ = false;
  Changed();
}

QString TFloatSpinEdit::Text() const { return lineEdit()->text(); }

QString TFloatSpinEdit::textFromValue(double v) const { return QString::number(v, 'g', 10); }

void TFloatSpinEdit::Changed() {
  if (OnChange) OnChange(this);
}
