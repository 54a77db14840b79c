#include "ui/gauge.h"

#include <algorithm>

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
}

void TGauge::SetMinValue(int value) { setRange(value, std::max(value, maximum())); }

void TGauge::SetMaxValue(int value) {
  // QProgressBar shows a busy indicator for an empty 0..0 range; a 0..1 range at 0 looks empty.
  setRange(minimum(), std::max(minimum(), value));
}

void TGauge::SetValue(int value) { setValue(std::clamp(value, minimum(), maximum())); }

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  connect(this, &QSlider::valueChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}
