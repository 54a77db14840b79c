#pragma once
// Spin edits for whole and fractional numbers. A value set from code is clamped to the range and
// runs the change handler once; text written from code runs it only when the number it gives
// differs from the value; text that is no number leaves the value alone. Changes by the user
// (typing, the arrows) run the handler as well.
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <functional>
#include <type_traits>

#include "ui/virtual_keys.h"

using TSpinKeyDown = std::function<void(QObject* sender, ui::TKey& key, ui::TShiftState shift)>;
using TSpinKeyPress = std::function<void(QObject* sender, QChar& key)>;

// One spin edit over the Qt spin box of its number type (int or double).
template <class Number>
class TNumberSpinEdit : public std::conditional_t<std::is_same_v<Number, int>, QSpinBox, QDoubleSpinBox> {
  using Box = std::conditional_t<std::is_same_v<Number, int>, QSpinBox, QDoubleSpinBox>;

public:
  explicit TNumberSpinEdit(QWidget* parent = nullptr);

  void SetRange(Number minValue, Number maxValue);
  void SetIncrement(Number step) { this->setSingleStep(step); }
  void SetValue(Number value);
  Number Value() const { return this->value(); }
  void SetText(const QString& text);
  QString Text() const;

  std::function<void(QObject* sender)> OnChange;
  TSpinKeyDown OnKeyDown;
  TSpinKeyPress OnKeyPress;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The fractional edit shows the shortest text of the value ("1", "0.5"), as the forms expect.
  QString textFromValue(Number value) const override;

private:
  // Sets the value without the change handler; the caller decides whether it runs.
  void SetSilently(Number value);
  void Changed();
};

extern template class TNumberSpinEdit<int>;
extern template class TNumberSpinEdit<double>;

using TSpinEdit = TNumberSpinEdit<int>;
using TFloatSpinEdit = TNumberSpinEdit<double>;
