// The stress run's collecting side: the events the workers post, tallied per
// CPU and handed to the observer, and the telemetry samples, all on the
// thread that runs RunStress.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "stress/stress_run.h"

// What a worker tells the collecting thread.
struct StressWorkerEvent {
  enum Kind { UNIT, TURN, FAILURE } kind = UNIT;
  std::size_t cpuIndex = 0;  // by the plan's CPUs
  StressUnitResult unit;     // UNIT
  double elapsedSeconds = 0;
  std::time_t utc = 0;
  uint64_t round = 0;        // TURN: the round the turn belongs to
  std::string failure;       // FAILURE: why the run cannot go on
};

class StressCollector {
 public:
  // Tallies into outcome (one entry per CPU of plan, made here).
  StressCollector(const StressPlan& plan, StressObserver* observer, StressOutcome* outcome);

  // Takes the events, in order; true when the run should end because of one
  // (a failure, an error with stopOnError).
  bool Take(std::deque<StressWorkerEvent> events);

  // Reads the telemetry and hands it on, with each CPU's units per second
  // since the sample before.
  void Sample(double elapsedSeconds);

 private:
  const StressPlan& m_plan;
  StressObserver* m_observer;
  StressOutcome* m_outcome;
  std::vector<uint64_t> m_unitsSinceSample;
  double m_lastSample = 0;
};
