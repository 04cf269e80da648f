/*
 * Takes readings of processor time and a steady clock, which TimesBetween subtracts to time the
 * work between them.
 */
#include "console/process_times.h"

#include <sys/resource.h>

#include <chrono>

namespace {

double Seconds(const timeval& value) {
  // 2 seconds and 500000 microseconds give 2.5.
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

}  // namespace

ProcessTimes ReadProcessTimes() {
  ProcessTimes times;
  rusage usage{};
  // If the call fails, both processor times stay 0 and the wall time is still read.
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    times.userSeconds = Seconds(usage.ru_utime);
    times.systemSeconds = Seconds(usage.ru_stime);
  }
  times.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return times;
}

ProcessTimes TimesBetween(const ProcessTimes& earlier, const ProcessTimes& later) {
  ProcessTimes times;
  times.userSeconds = later.userSeconds - earlier.userSeconds;
  times.systemSeconds = later.systemSeconds - earlier.systemSeconds;
  times.wallSeconds = later.wallSeconds - earlier.wallSeconds;
  return times;
}
