#pragma once
// A timer with the semantics the forms were written for: it ticks only while it is enabled, has a
// positive interval and a handler; enabling an enabled timer changes nothing, and a new interval
// or handler starts the count again. Ticks arrive through the message pump like any other event.
#include <QTimer>

#include <functional>

class TTimer {
public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  void SetInterval(int milliseconds);
  int Interval() const { return interval_; }
  void SetOnTimer(std::function<void()> handler);
  // True while the timer is actually counting toward a tick.
  bool Running() const { return timer_.isActive(); }

private:
  void Update();

  QTimer timer_;
  bool enabled_ = true;
  int interval_ = 1000;
  std::function<void()> onTimer_;
};
