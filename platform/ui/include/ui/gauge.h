#pragma once
// A progress gauge and a track bar with the value ranges the forms set. The gauge shows no text;
// the track bar runs its change handler whenever its value changes, also when code sets it.
#include <QProgressBar>
#include <QSlider>

#include <functional>

class TGauge : public QProgressBar {
public:
  explicit TGauge(QWidget* parent = nullptr);
  // A maximum below the minimum is taken as the minimum (an empty range shows an empty bar).
  void SetMinValue(int value);
  void SetMaxValue(int value);
  // Clamped to the range.
  void SetValue(int value);
  int Value() const { return value(); }
};

class TTrackBar : public QSlider {
public:
  explicit TTrackBar(QWidget* parent = nullptr);
  void SetRange(int minValue, int maxValue) { setRange(minValue, maxValue); }
  void SetValue(int value) { setValue(value); }
  int Value() const { return value(); }
  std::function<void(QObject* sender)> OnChange;
};
