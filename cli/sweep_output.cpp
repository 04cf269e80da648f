/*
 * Formats a finished thread sweep for scripts, as CSV rows or as a JSON object. Both only read
 * figures computed beforehand; the JSON form also joins each point with the run it came from.
 */
#include "cli/sweep_output.h"

#include <cstdio>

#include "console/bench_json.h"
#include "console/json_writer.h"

std::string FormatSweepCsv(const std::vector<SweepPoint>& points) {
  std::string text = "threads,calculations_per_second,speedup,efficiency\n";
  for (const SweepPoint& point : points) {
    char line[128];
    std::snprintf(line, sizeof line, "%u,%.1f,%.4f,%.4f\n", point.threads,
                  point.calculationsPerSecond, point.speedup, point.efficiency);
    text += line;
  }
  return text;
}

std::string FormatSweepJson(const BenchOptions& options, const std::vector<SweepPoint>& points,
                            const std::vector<BenchRun>& runs, const MachineDescription& machine,
                            const BuildDescription& build,
                            const std::vector<std::string>& warnings) {
  CJsonWriter json;
  json.BeginObject();
  // The sweep's start time is that of its first run, or 0 when there are no runs.
  WriteOrigin(&json, runs.empty() ? 0 : runs.front().started, machine, build);
  WriteSweepParameters(&json, options);
  json.Key("points");
  json.BeginArray();
  // Points and runs are paired by index, so the loop stops at the shorter list: three points with
  // two runs write two entries.
  for (std::size_t i = 0; i < points.size() && i < runs.size(); ++i) {
    const SweepPoint& point = points[i];
    json.BeginObject();
    json.Key("threads");
    json.Number(point.threads);
    json.Key("calculations_per_second");
    json.Decimal(point.calculationsPerSecond, 1);
    json.Key("speedup");
    json.Decimal(point.speedup, 4);
    json.Key("efficiency");
    json.Decimal(point.efficiency, 4);
    json.Key("header");
    json.String(runs[i].header);
    WriteRunFigures(&json, options, runs[i]);
    json.EndObject();
  }
  json.EndArray();
  WriteWarnings(&json, warnings);
  json.EndObject();
  return json.Text() + "\n";
}
