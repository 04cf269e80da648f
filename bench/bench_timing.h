// Timing helpers: a steady clock, medians, and the time of one call.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

inline double SecondsNow() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The median (the mean of the middle two for an even count); 0 when empty.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Median nanoseconds per call of op over reps repetitions. The number of
// calls per repetition is chosen once so that a repetition lasts at least
// minSeconds; every repetition then makes that many calls.
template <typename Op>
double NanosPerCall(Op&& op, int reps, double minSeconds) {
  long calls = 1;
  for (;;) {
    double start = SecondsNow();
    for (long i = 0; i < calls; ++i) op();
    double elapsed = SecondsNow() - start;
    if (elapsed >= minSeconds) break;
    calls = elapsed > minSeconds / 100 ? long(calls * minSeconds / elapsed) + 1 : calls * 10;
  }
  std::vector<double> samples;
  for (int r = 0; r < reps; ++r) {
    double start = SecondsNow();
    for (long i = 0; i < calls; ++i) op();
    samples.push_back((SecondsNow() - start) * 1e9 / double(calls));
  }
  return Median(samples);
}
