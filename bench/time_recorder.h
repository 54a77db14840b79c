#pragma once
// A console reporter that also keeps the time per iteration of every benchmark, so a program can
// print its ratios against the peer after the run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeRecorder : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) timeMs[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> timeMs;
};
