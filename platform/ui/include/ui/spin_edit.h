#pragma once
// Spin edits for whole and fractional numbers. A value set from code is clamped to the range and
// runs the change handler once; text written from code runs it only when the number it gives
// differs from the value; text that is no number leaves the value alone. Changes by the user
// (typing, the arrows) run the handler as well.
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <functional>

#include "ui/virtual_keys.h"

using TSpinKeyDown = std::function<void(QObject* sender, ui::TKey& key, ui::TShiftState shift)>;
using TSpinKeyPress = std::function<void(QObject* sender, QChar& key)>;

class TSpinEdit : public QSpinBox {
public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  void SetRange(int minValue, int maxValue);
  void SetIncrement(int step) { setSingleStep(step); }
  void SetValue(int value);
  int Value() const { return value(); }
  void SetText(const QString& text);
  QString Text() const;

  std::function<void(QObject* sender)> OnChange;
  TSpinKeyDown OnKeyDown;
  TSpinKeyPress OnKeyPress;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Changed();
  bool silent_ = false;
};

class TFloatSpinEdit : public QDoubleSpinBox {
public:
  explicit TFloatSpinEdit(QWidget* parent = nullptr);

  void SetRange(double minValue, double maxValue);
  void SetIncrement(double step) { setSingleStep(step); }
  void SetValue(double value);
  double Value() const { return value(); }
  void SetText(const QString& text);
  QString Text() const;

  std::function<void(QObject* sender)> OnChange;

protected:
  // Shows the shortest text of the value ("1", "0.5"), as the forms expect.
  QString textFromValue(double value) const override;

private:
  void Changed();
  bool silent_ = false;
};
