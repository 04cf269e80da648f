/*
 * Writes each event of a stress run twice: as Japanese text for people and as a JSON object on a
 * line of its own. Begin comes first, the On... methods follow while RunStress works, and End
 * closes with the totals from the outcome. All output passes through Line and Json, which record a
 * failed write in m_writesOk and let the run go on. OnTelemetry also keeps its samples, which
 * Samples() hands out for the chart. A value that could not be measured becomes null in JSON and a
 * dash or a phrase in the text.
 */
#include "stress/stress_report.h"

#include <algorithm>
#include <cinttypes>
#include <nlohmann/json.hpp>

#include "console/number_text.h"
#include "console/run_environment.h"

namespace {

using json = nlohmann::ordered_json;

// "[  12.3 秒] ": the moment in the run.
std::string Moment(double seconds) {
  char text[48];
  // The number is padded to eight characters, so the text after it stays aligned up to 999999.9
  // seconds.
  std::snprintf(text, sizeof text, "[%8.1f 秒] ", seconds);
  return text;
}

// A number for JSON with `digits` decimals (JSON has no NaN or infinity).
json Rounded(double value, int digits) {
  // Only NaN differs from itself, so the first test catches it; the two limits catch the
  // infinities. All of them become null.
  if (!(value == value) || value > 1e300 || value < -1e300) return nullptr;
  // Parsing the rounded text yields a JSON number rather than a string, without the long tail of
  // binary digits that the raw double could print.
  return json::parse(FixedText(value, digits));
}

// 0 means that the kernel gave no frequency. Null keeps a reader from averaging it in as a real 0
// MHz.
json Mhz(double mhz) { return mhz > 0 ? Rounded(mhz, 1) : json(nullptr); }

std::string WorkloadList(const std::vector<int>& workloads) {
  std::string text;
  for (const int workload : workloads) {
    if (!text.empty()) text += ", ";
    text += StressWorkloadName(workload);
  }
  return text;
}

// The checksum goes out as a hex string because many JSON readers hold numbers as doubles, which
// are exact only up to 2^53.
json ResultJson(int64_t primes, uint64_t checksum) {
  return json{{"primes", primes}, {"checksum", StressHex(checksum)}};
}

}  // namespace

// Zero-padded to a fixed 18 characters, so 255 gives 0x00000000000000ff and two checksums can be
// compared digit by digit.
std::string StressHex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

// Keeps a reference to plan but a copy of facts: the plan must outlive the report. The streams are
// not closed here and stay the caller's.
StressReport::StressReport(const StressPlan& plan, const StressRunFacts& facts, std::FILE* out,
                           std::FILE* json)
    : m_plan(plan), m_facts(facts), m_out(out), m_json(json) {}

void StressReport::Line(const std::string& text) {
  // Flushing after each line shows it at once even through a pipe, and brings a full disk to light
  // here instead of at exit. m_writesOk is never set back to true.
  if (std::fputs((text + "\n").c_str(), m_out) < 0 || std::fflush(m_out) != 0) {
    m_writesOk = false;
  }
}

// Expects an object dumped without indentation: dump() then escapes line breaks inside strings,
// which keeps each event on one line.
void StressReport::Json(const std::string& object) {
  if (m_json == nullptr) return;
  if (std::fputs((object + "\n").c_str(), m_json) < 0 || std::fflush(m_json) != 0) {
    m_writesOk = false;
  }
}

void StressReport::Begin() {
  const bool cycle = m_plan.mode == STRESS_MODE_CYCLE;
  const long long perCpu = m_plan.perCpu.count() / 1000;
  std::string how = cycle ? "1 度に 1 個の CPU を " + std::to_string(perCpu) + " 秒ずつ順に"
                          : "すべての CPU を同時に";
  std::string length = m_plan.duration.count() > 0
                           ? std::to_string(m_plan.duration.count() / 1000) + " 秒"
                           : "Ctrl-C まで";
  Line("ストレステスト: CPU " + FormatCpuList(m_plan.cpus) + " (" +
       std::to_string(m_plan.cpus.size()) + " 個)、" + how + "、負荷 " +
       WorkloadList(m_plan.workloads) + "、" + length);
  for (const int skipped : m_facts.skippedWorkloads) {
    Line(std::string(StressWorkloadName(skipped)) +
         ": このプロセッサーには AVX-512 IFMA がないので飛ばします。");
  }
  if (m_plan.injectCpu >= 0) {
    Line("ZENTROVAR_STRESS_INJECT: CPU " + std::to_string(m_plan.injectCpu) + " の " +
         std::to_string(m_plan.injectUnit) +
         " 番目の単位の結果を 1 ビット反転します (検査の検査)。");
  }
  // Explicitly an array, since a default json is null and an empty list would be written as null
  // instead of [].
  json skipped = json::array();
  for (const int workload : m_facts.skippedWorkloads) skipped.push_back(StressWorkloadName(workload));
  json workloads = json::array();
  for (const int workload : m_plan.workloads) workloads.push_back(StressWorkloadName(workload));
  // The ordered json type writes the keys in the order given here, so "event" leads the line.
  // Fields that do not apply to this run are kept as null rather than left out.
  json start{{"event", "start"},
             {"program", m_facts.program},
             {"version", m_facts.version},
             {"started_utc", m_facts.startedUtc},
             {"mode", cycle ? "cycle" : "all"},
             {"cpus", m_plan.cpus},
             {"workloads", workloads},
             {"skipped_workloads", skipped},
             {"seconds", m_plan.duration.count() > 0 ? json(m_plan.duration.count() / 1000)
                                                     : json(nullptr)},
             {"per_cpu_seconds", cycle ? json(perCpu) : json(nullptr)},
             {"telemetry_period_seconds", Rounded(m_plan.telemetryPeriod.count() / 1000.0, 3)},
             {"inject", m_plan.injectCpu >= 0
                            ? json{{"cpu", m_plan.injectCpu}, {"unit", m_plan.injectUnit}}
                            : json(nullptr)}};
  Json(start.dump());
}

void StressReport::OnUnit(int cpu, const StressUnitResult& result, double elapsedSeconds,
                          std::time_t utc) {
  const char* workload = StressWorkloadName(result.workload);
  // Good and failed units share these fields; only the event name tells them apart, and a failed
  // one gains three more below. Good units go to the JSON stream alone, as a text line for each
  // would bury the errors.
  json event{{"event", result.ok ? "unit" : "error"},
             {"elapsed_seconds", Rounded(elapsedSeconds, 3)},
             {"time_utc", FormatUtcTime(utc)},
             {"cpu", cpu},
             {"workload", workload},
             {"unit", result.unit},
             {"candidates", result.candidates},
             {"seconds", Rounded(result.seconds, 4)},
             {"ok", result.ok}};
  if (!result.ok) {
    event["expected"] = ResultJson(static_cast<int64_t>(result.expectedPrimes),
                                   result.expectedChecksum);
    event["found"] = ResultJson(result.foundPrimes, result.foundChecksum);
    // Tells an error made on purpose by the plan's injectCpu from one that the machine made.
    event["injected"] = result.injected;
    Line("エラー: CPU " + std::to_string(cpu) + "、負荷 " + workload + "、単位 " + result.unit +
         ": 期待値 素数 " + std::to_string(result.expectedPrimes) + " 個、チェックサム " +
         StressHex(result.expectedChecksum) + "、結果 素数 " +
         std::to_string(result.foundPrimes) + " 個、チェックサム " +
         StressHex(result.foundChecksum) + " (" + FormatUtcTime(utc) + "、開始から " +
         FixedText(elapsedSeconds, 1) + " 秒" + (result.injected ? "、注入した誤り" : "") + ")");
  }
  Json(event.dump());
}

void StressReport::OnTelemetry(const StressTelemetrySample& sample) {
  m_samples.push_back(sample);
  json cpus = json::array();
  double total = 0, low = 0, high = 0;
  bool anyFrequency = false;
  // Needs a frequency and a rate in the sample for each CPU of the plan, in the plan's order;
  // there is no bounds check here.
  for (std::size_t i = 0; i < m_plan.cpus.size(); ++i) {
    const double mhz = sample.frequencyMhz[i];
    cpus.push_back({{"cpu", m_plan.cpus[i]},
                    {"frequency_mhz", Mhz(mhz)},
                    {"units_per_second", Rounded(sample.unitsPerSecond[i], 3)}});
    total += sample.unitsPerSecond[i];
    // CPUs without a reading stay out of the range, or low would be 0. Readings of 0, 3400 and
    // 4100 give low 3400 and high 4100, shown as 3400-4100 MHz.
    if (mhz > 0) {
      low = anyFrequency ? std::min(low, mhz) : mhz;
      high = anyFrequency ? std::max(high, mhz) : mhz;
      anyFrequency = true;
    }
  }
  json temperatures = json::array();
  std::string temperatureText;
  for (const TemperatureReading& reading : sample.temperatures) {
    temperatures.push_back({{"sensor", reading.sensor}, {"celsius", Rounded(reading.celsius, 1)}});
    temperatureText += (temperatureText.empty() ? "" : ", ") + reading.sensor + " " +
                       FixedText(reading.celsius, 1) + " °C";
  }
  // Written before the return below, so the JSON stream does hold the sample at time 0.
  Json(json{{"event", "telemetry"},
            {"elapsed_seconds", Rounded(sample.elapsedSeconds, 3)},
            {"frequency_available", anyFrequency},
            {"temperature_available", !sample.temperatures.empty()},
            {"cpus", cpus},
            {"temperatures", temperatures}}
           .dump());
  // The sample at the start has no units yet: the log begins with the next.
  if (sample.elapsedSeconds <= 0) return;
  const std::string frequency =
      anyFrequency ? FixedText(low, 0) + (high > low ? "-" + FixedText(high, 0) : "") + " MHz"
                   : "取得できません (cpufreq がありません)";
  Line(Moment(sample.elapsedSeconds) + "単位/秒 " + FixedText(total, 1) + "、周波数 " + frequency +
       "、温度 " +
       (temperatureText.empty() ? "取得できません (hwmon、thermal がありません)"
                                : temperatureText));
}

void StressReport::OnTurn(int cpu, uint64_t round, double elapsedSeconds) {
  Line(Moment(elapsedSeconds) + "巡回 " + std::to_string(round) + ": CPU " + std::to_string(cpu));
  Json(json{{"event", "turn"},
            {"elapsed_seconds", Rounded(elapsedSeconds, 3)},
            {"round", round},
            {"cpu", cpu}}
           .dump());
}

void StressReport::End(const StressOutcome& outcome, int exitStatus) {
  // Must match the rows below in width. Japanese characters take two terminal columns each, so
  // this text fills 27, as the row format does: 3 + 1 + 7 + 1 + 6 + 1 + 8.
  std::string header = "CPU    単位 エラー 最高 MHz";
  for (const int workload : m_plan.workloads) {
    char column[32];
    // One space, nine for the name and two for "/s" make 12 columns, the same as the rates' "
    // %11.2f".
    std::snprintf(column, sizeof column, " %9s/s", StressWorkloadName(workload));
    header += column;
  }
  Line("概要: " + FixedText(outcome.elapsedSeconds, 1) + " 秒、" +
       "CPU ごとの単位の数、エラー、最高周波数、負荷ごとの 1 秒あたりの単位の数:");
  Line(header);
  json perCpu = json::array();
  bool anyFrequency = false;
  for (const StressCpuTally& tally : outcome.cpus) {
    char row[64];
    // The string behind c_str() is a temporary that lives until the end of this statement, long
    // enough for snprintf; the pointer must not be stored for later.
    std::snprintf(row, sizeof row, "%3d %7" PRIu64 " %6" PRIu64 " %8s", tally.cpu, tally.units,
                  tally.errors,
                  tally.maxFrequencyMhz > 0 ? FixedText(tally.maxFrequencyMhz, 0).c_str() : "-");
    std::string line = row;
    json workloads = json::object();
    for (const int workload : m_plan.workloads) {
      const std::size_t w = static_cast<std::size_t>(workload);
      const double seconds = tally.secondsByWorkload[w];
      // A CPU that never got to this workload has 0 seconds. The test avoids the division and
      // shows 0.00 in the table, while the JSON below says null.
      const double rate = seconds > 0 ? tally.unitsByWorkload[w] / seconds : 0;
      char column[32];
      std::snprintf(column, sizeof column, " %11.2f", rate);
      line += column;
      workloads[StressWorkloadName(workload)] = {
          {"units", tally.unitsByWorkload[w]},
          {"seconds", Rounded(seconds, 3)},
          {"units_per_second", seconds > 0 ? Rounded(rate, 3) : json(nullptr)},
          {"candidates_per_second",
           seconds > 0 ? Rounded(tally.candidatesByWorkload[w] / seconds, 1) : json(nullptr)}};
    }
    Line(line);
    anyFrequency = anyFrequency || tally.maxFrequencyMhz > 0;
    json cpu{{"cpu", tally.cpu},
             {"units", tally.units},
             {"errors", tally.errors},
             {"max_frequency_mhz", Mhz(tally.maxFrequencyMhz)},
             {"workloads", workloads}};
    // Turns exist only in cycle mode, so the key is left out otherwise.
    if (m_plan.mode == STRESS_MODE_CYCLE) cpu["turns"] = tally.turns;
    perCpu.push_back(cpu);
  }
  // The machine's rate of each workload: the CPUs' rates while they ran it,
  // added up.
  json totals = json::object();
  std::string totalLine = "全 CPU";
  for (const int workload : m_plan.workloads) {
    const std::size_t w = static_cast<std::size_t>(workload);
    // Rates are summed, not units divided by summed time: 10 units in 5 s and 30 units in 10 s
    // make 2 + 3 = 5 per second, where 40 / 15 would give 2.67. In cycle mode this adds up CPUs
    // that ran one after the other.
    double units = 0, candidates = 0;
    uint64_t done = 0;
    for (const StressCpuTally& tally : outcome.cpus) {
      const double seconds = tally.secondsByWorkload[w];
      // A CPU with no time on the workload adds nothing and must not be divided by.
      if (seconds <= 0) continue;
      units += tally.unitsByWorkload[w] / seconds;
      candidates += tally.candidatesByWorkload[w] / seconds;
      done += tally.unitsByWorkload[w];
    }
    char column[32];
    std::snprintf(column, sizeof column, " %11.2f", units);
    totalLine += column;
    totals[StressWorkloadName(workload)] = {{"units", done},
                                            {"units_per_second", Rounded(units, 3)},
                                            {"candidates_per_second", Rounded(candidates, 1)}};
  }
  // Under the columns of the rates (the CPU, units, errors and MHz take 27).
  Line(totalLine.insert(std::string("全 CPU").size(), std::string(27 - 6, ' ')));
  if (!anyFrequency) Line("周波数: このシステムでは取得できません (cpufreq がありません)。");
  if (!outcome.failure.empty()) Line(outcome.failure);
  if (outcome.errors == 0) {
    Line("エラーはありませんでした。");
  } else {
    std::string cpus;
    // Names the CPUs with at least one error, in the plan's order, so that a faulty core can be
    // told from a fault of the whole machine.
    for (const StressCpuTally& tally : outcome.cpus) {
      if (tally.errors) cpus += (cpus.empty() ? "" : ", ") + std::to_string(tally.cpu);
    }
    Line("エラー: " + std::to_string(outcome.errors) + " 件 (CPU " + cpus + ")" +
         (outcome.stoppedOnError ? "。最初のエラーで止めました。" : "。"));
  }
  if (outcome.signal != 0) Line("中止しました。");
  json summary{{"event", "summary"},
               {"errors", outcome.errors},
               {"cpus", m_plan.cpus},
               {"per_cpu", perCpu},
               {"workloads", totals},
               {"elapsed_seconds", Rounded(outcome.elapsedSeconds, 3)},
               {"interrupted", outcome.signal != 0},
               {"signal", outcome.signal != 0 ? json(outcome.signal) : json(nullptr)},
               {"stopped_on_error", outcome.stoppedOnError},
               {"failure", outcome.failure.empty() ? json(nullptr) : json(outcome.failure)},
               {"exit_status", exitStatus}};
  // Like turns above, present only for cycle mode.
  if (m_plan.mode == STRESS_MODE_CYCLE) summary["rounds"] = outcome.rounds;
  Json(summary.dump());
}
