// The stress run's report: lines for people on one stream (the start, each
// error, the telemetry every few seconds, cycle mode's turns, the summary
// per CPU) and, with a JSON stream, one JSON object per line for every event
// (start, unit, error, turn, telemetry) and a final summary object.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "stress/stress_run.h"

struct StressRunFacts {
  std::string program;     // "zentrovar-cli"
  std::string version;
  std::string startedUtc;  // "2027-01-05T02:40:00Z"
  std::vector<int> skippedWorkloads;  // asked for but not run here (ifma)
};

class StressReport final : public StressObserver {
 public:
  // out gets the lines, json (null for none) the objects.
  StressReport(const StressPlan& plan, const StressRunFacts& facts, std::FILE* out,
               std::FILE* json);

  void Begin();
  void OnUnit(int cpu, const StressUnitResult& result, double elapsedSeconds,
              std::time_t utc) override;
  void OnTelemetry(const StressTelemetrySample& sample) override;
  void OnTurn(int cpu, uint64_t round, double elapsedSeconds) override;
  // The summary lines and object; exitStatus is what the program ends with.
  void End(const StressOutcome& outcome, int exitStatus);

  // The samples so far, for the chart.
  const std::vector<StressTelemetrySample>& Samples() const { return m_samples; }
  // False once a write to either stream failed.
  bool WritesOk() const { return m_writesOk; }

 private:
  void Line(const std::string& text);
  void Json(const std::string& object);

  const StressPlan& m_plan;
  StressRunFacts m_facts;
  std::FILE* m_out;
  std::FILE* m_json;
  std::vector<StressTelemetrySample> m_samples;
  bool m_writesOk = true;
};

// "0x0123456789abcdef".
std::string StressHex(uint64_t value);
