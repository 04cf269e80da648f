/*
 * Turns the workers' events into per-CPU tallies and run totals in the caller's outcome, and
 * passes units and turns on to the observer. Units are also counted between telemetry samples, so
 * that each sample can report a rate and then start the count afresh.
 */
#include "stress/stress_collector.h"

#include <algorithm>

StressCollector::StressCollector(const StressPlan& plan, StressObserver* observer,
                                 StressOutcome* outcome)
    : m_plan(plan), m_observer(observer), m_outcome(outcome),
      m_unitsSinceSample(plan.cpus.size(), 0) {
  // Entries are appended in plan order, so a CPU's position in the plan is also its index in
  // outcome->cpus. The outcome must therefore come in with that list empty.
  for (const int cpu : plan.cpus) {
    StressCpuTally tally;
    tally.cpu = cpu;
    outcome->cpus.push_back(tally);
  }
}

bool StressCollector::Take(std::deque<StressWorkerEvent> events) {
  bool end = false;
  for (StressWorkerEvent& event : events) {
    StressCpuTally& tally = m_outcome->cpus[event.cpuIndex];
    switch (event.kind) {
      case StressWorkerEvent::FAILURE:
        // The first failure is kept; later ones do not replace its text. The loop still goes
        // through the rest of the events, so units finished beside the failure are counted.
        if (m_outcome->failure.empty()) m_outcome->failure = event.failure;
        end = true;
        break;
      case StressWorkerEvent::TURN:
        ++tally.turns;
        m_outcome->rounds = event.round;
        m_observer->OnTurn(tally.cpu, event.round, event.elapsedSeconds);
        break;
      case StressWorkerEvent::UNIT: {
        const StressUnitResult& unit = event.unit;
        const std::size_t w = static_cast<std::size_t>(unit.workload);
        ++tally.units;
        ++tally.unitsByWorkload[w];
        tally.candidatesByWorkload[w] += unit.candidates;
        tally.secondsByWorkload[w] += unit.seconds;
        ++m_unitsSinceSample[event.cpuIndex];
        if (!unit.ok) {
          ++tally.errors;
          ++m_outcome->errors;
          if (m_plan.stopOnError) {
            m_outcome->stoppedOnError = true;
            end = true;
          }
        }
        m_observer->OnUnit(tally.cpu, unit, event.elapsedSeconds, event.utc);
        break;
      }
    }
  }
  return end;
}

void StressCollector::Sample(double elapsedSeconds) {
  StressTelemetrySample sample;
  sample.elapsedSeconds = elapsedSeconds;
  // The floor of 1 ms keeps the division below from a zero span. 10 units over 5 s give 2 per
  // second.
  const double span = std::max(1e-3, elapsedSeconds - m_lastSample);
  for (std::size_t i = 0; i < m_plan.cpus.size(); ++i) {
    const double mhz = CpuFrequencyMhz(m_plan.sysRoot, m_plan.cpus[i]);
    sample.frequencyMhz.push_back(mhz);
    StressCpuTally& tally = m_outcome->cpus[i];
    tally.maxFrequencyMhz = std::max(tally.maxFrequencyMhz, mhz);
    sample.unitsPerSecond.push_back(static_cast<double>(m_unitsSinceSample[i]) / span);
    m_unitsSinceSample[i] = 0;
  }
  sample.temperatures = Temperatures(m_plan.sysRoot);
  m_lastSample = elapsedSeconds;
  m_observer->OnTelemetry(sample);
}
