// The stress run: one worker thread pinned to each CPU of the plan, doing
// units of the plan's workloads one after the other (all CPUs at once, or
// one CPU at a time in cycle mode), while the calling thread collects each
// checked unit, samples the telemetry and decides when the run ends (its
// length, an error with stopOnError, an interrupt).
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "stress/stress_options.h"
#include "stress/stress_telemetry.h"
#include "stress/stress_unit.h"

struct StressPlan {
  std::vector<int> cpus;  // logical CPUs, each in the process's affinity
  int mode = STRESS_MODE_ALL;
  std::chrono::milliseconds duration{0};  // 0: until interrupted
  std::chrono::milliseconds perCpu{10000};  // cycle mode: each CPU's turn
  std::vector<int> workloads;  // at least one; ifma only where it runs
  bool stopOnError = false;
  // The checker's test: unit number injectUnit (from 1) on CPU injectCpu
  // has one bit of its result flipped; -1 for none.
  int injectCpu = -1;
  uint64_t injectUnit = 1;
  std::chrono::milliseconds telemetryPeriod{5000};
  std::string sysRoot;  // where /sys is read from: "" on a real system
};

// One sample of the telemetry; the vectors go by the plan's CPUs.
struct StressTelemetrySample {
  double elapsedSeconds = 0;
  std::vector<double> frequencyMhz;    // 0 where the kernel does not say
  std::vector<double> unitsPerSecond;  // since the sample before
  std::vector<TemperatureReading> temperatures;
};

struct StressCpuTally {
  int cpu = 0;
  uint64_t units = 0;
  uint64_t errors = 0;
  uint64_t unitsByWorkload[STRESS_WORKLOAD_COUNT] = {};
  uint64_t candidatesByWorkload[STRESS_WORKLOAD_COUNT] = {};
  double secondsByWorkload[STRESS_WORKLOAD_COUNT] = {};  // in those units
  double maxFrequencyMhz = 0;  // 0: never told
  uint64_t turns = 0;          // cycle mode: the turns it had
};

struct StressOutcome {
  std::vector<StressCpuTally> cpus;  // by the plan's CPUs
  uint64_t errors = 0;
  double elapsedSeconds = 0;
  int signal = 0;  // the interrupt that ended the run, 0 for none
  bool stoppedOnError = false;
  uint64_t rounds = 0;  // cycle mode: rounds begun
  std::string failure;  // why the run could not go on ("" when it could)
};

// What the run tells as it goes, always on the thread that called RunStress.
class StressObserver {
 public:
  virtual ~StressObserver() = default;
  // A unit was checked (result.ok false: an error). utc is when it ended.
  virtual void OnUnit(int cpu, const StressUnitResult& result, double elapsedSeconds,
                      std::time_t utc) = 0;
  virtual void OnTelemetry(const StressTelemetrySample& sample) = 0;
  // Cycle mode: cpu's turn in round (from 1) began.
  virtual void OnTurn(int cpu, uint64_t round, double elapsedSeconds) = 0;
};

// Where an interrupt comes from: fd becomes readable, and take() then
// returns the signal (0 when none came). fd -1 for none.
struct StressInterrupt {
  int fd = -1;
  int (*take)() = nullptr;
};

// Runs plan to its end: its length, the first error with stopOnError, an
// interrupt, or a worker that could not be pinned (failure). The units
// under way when the end comes are finished and reported.
StressOutcome RunStress(const StressPlan& plan, StressObserver* observer,
                        StressInterrupt interrupt);
