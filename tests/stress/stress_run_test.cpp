// The stress run in process: cycle mode gives the CPUs their turns one at a
// time, in order, round after round, and only the CPU whose turn it is
// works; an interrupt ends the run with the units under way reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "stress/stress_options.h"
#include "stress/stress_run.h"
#include "stress/stress_unit.h"

namespace {

// Records the events, and once `rounds` rounds have begun asks the run to
// end through the interrupt pipe (the test's stand-in for Ctrl-C).
class RecordingObserver final : public StressObserver {
 public:
  explicit RecordingObserver(uint64_t rounds) : m_rounds(rounds) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      m_read = fds[0];
      m_write = fds[1];
    }
  }
  ~RecordingObserver() override {
    close(m_read);
    close(m_write);
  }
  StressInterrupt Interrupt() const { return {m_read, &TakeSignal}; }

  void OnUnit(int cpu, const StressUnitResult& result, double, std::time_t) override {
    units.push_back({cpu, result.ok});
    if (!turns.empty() && cpu != turns.back()) unitOutOfTurn = true;
  }
  void OnTelemetry(const StressTelemetrySample&) override { ++samples; }
  void OnTurn(int cpu, uint64_t round, double) override {
    turns.push_back(cpu);
    if (round > m_rounds) {
      s_signal = SIGINT;
      const char byte = 0;
      ASSERT_EQ(write(m_write, &byte, 1), 1);
    }
  }

  struct Unit {
    int cpu;
    bool ok;
  };
  std::vector<Unit> units;
  std::vector<int> turns;
  bool unitOutOfTurn = false;
  int samples = 0;

 private:
  static int TakeSignal() {
    const int signal = s_signal;
    s_signal = 0;
    return signal;
  }
  static inline int s_signal = 0;
  uint64_t m_rounds;
  int m_read = -1;
  int m_write = -1;
};

TEST(StressRun, CycleModeVisitsEachCpuInTurn) {
  const std::vector<int> affinity = AffinityCpus();
  ASSERT_FALSE(affinity.empty());
  StressPlan plan;
  // Up to three CPUs: a round's order shows with as many.
  plan.cpus.assign(affinity.begin(), affinity.begin() + std::min<std::size_t>(3, affinity.size()));
  plan.mode = STRESS_MODE_CYCLE;
  plan.perCpu = std::chrono::milliseconds(1);  // one unit per turn
  // The shortest units: a turn is one unit.
  plan.workloads = {StressIfmaAvailable() ? STRESS_IFMA : STRESS_WORDS};
  RecordingObserver observer(1);
  const StressOutcome outcome = RunStress(plan, &observer, observer.Interrupt());
  EXPECT_EQ(outcome.signal, SIGINT);
  EXPECT_EQ(outcome.errors, 0u);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_GE(outcome.rounds, 2u);
  // Turns go through the CPUs in their order, then the next round begins.
  ASSERT_GE(observer.turns.size(), plan.cpus.size() + 1);
  for (std::size_t k = 0; k < observer.turns.size(); ++k) {
    EXPECT_EQ(observer.turns[k], plan.cpus[k % plan.cpus.size()]) << "turn " << k;
  }
  EXPECT_FALSE(observer.unitOutOfTurn);
  for (std::size_t i = 0; i < plan.cpus.size(); ++i) {
    EXPECT_GE(outcome.cpus[i].units, 1u) << "CPU " << plan.cpus[i];
    EXPECT_GE(outcome.cpus[i].turns, i == 0 ? 2u : 1u);
  }
  for (const RecordingObserver::Unit& unit : observer.units) EXPECT_TRUE(unit.ok);
  EXPECT_GE(observer.samples, 2);  // at the start and at the end
}

}  // namespace
