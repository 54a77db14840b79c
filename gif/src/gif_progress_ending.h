#pragma once
// The ending stage of a long operation's progress, reported exactly once. The operation calls
// Finish() when its work is done, and what the handler raises there is the operation's failure, as
// any other step's would be. When a failure leaves the scope before that, the destructor reports
// the failure's ending on the way out; what the handler raises then is dropped, so that the
// operation's own failure is the one passed on and nothing leaves a destructor during unwinding.
#include <utility>

// Report is called as report(percent) and sends the ending with the operation's sender, redraw
// flag and message; 0 per cent for a failure.
template <class Report>
class TProgressEnding {
public:
  explicit TProgressEnding(Report report) : report_(std::move(report)) {}
  TProgressEnding(const TProgressEnding&) = delete;
  TProgressEnding& operator=(const TProgressEnding&) = delete;

  ~TProgressEnding() {
    if (finished_) return;
    try {
      report_(0);
    } catch (...) {
    }
  }

  // The work is over: the ending with the given percentage (100 unless the work stopped short
  // without failing).
  void Finish(int percent = 100) {
    finished_ = true;
    report_(percent);
  }

private:
  Report report_;
  bool finished_ = false;
};
