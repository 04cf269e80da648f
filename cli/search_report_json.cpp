/*
 * Turns a finished search into one line of JSON by driving a single CJsonWriter from top to
 * bottom. The helpers each write one value, so the caller must have written its key first, and
 * they share the writer through a pointer. Totals add the earlier share to this run's counts,
 * while the rate and the times come from this run's outcome alone. A value that does not apply is
 * written as null, so its key is still there.
 */
#include "cli/search_report_json.h"

#include <utility>

#include "console/bench_json.h"
#include "console/candidate_range.h"
#include "console/json_writer.h"
#include "jobs/job_limits.h"

namespace {

// digits without leading zeros; "0" for none.
std::string PlainDigits(const std::string& digits) {
  // "007" gives "7"; "000" and an empty text both find no other digit and give "0".
  const std::string::size_type first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// The name of an OutputMode.
const char* OutputModeName(int mode) {
  // Indexed by the mode's value, so the order here has to follow the enum. The range check keeps
  // the index inside the table, and a value outside it reads as "display".
  const char* const names[] = {"none", "display", "file", "append"};
  return mode >= OUTPUT_NONE && mode <= OUTPUT_FILE_APPEND ? names[mode] : "display";
}

void WriteRange(CJsonWriter* json, const SearchOptions& options) {
  json->BeginObject();
  // The range's values as decimal strings: they reach 2^1024 - 1, beyond
  // what most readers keep exactly in a number.
  json->Key("start");
  json->String(PlainDigits(options.start));
  json->Key("end");
  // An empty end means the range was given by a count. Exactly one of "end" and "count" is null,
  // so a reader can tell the two forms apart.
  if (options.end.empty()) {
    json->Null();
  } else {
    json->String(PlainDigits(options.end));
  }
  json->Key("count");
  if (options.end.empty()) {
    json->Number(options.count);
  } else {
    json->Null();
  }
  json->Key("odd_only");
  json->Bool(options.oddOnly != 0);
  json->Key("part");
  json->Number(options.part);
  json->Key("parts");
  json->Number(options.parts);
  json->EndObject();
}

void WriteOutput(CJsonWriter* json, const SearchOptions& options) {
  json->BeginObject();
  json->Key("mode");
  json->String(OutputModeName(options.outputMode));
  json->Key("file");
  if (options.outputMode == OUTPUT_FILE_NEW || options.outputMode == OUTPUT_FILE_APPEND) {
    json->String(options.file);
  } else {
    json->Null();
  }
  json->EndObject();
}

void WriteResume(CJsonWriter* json, const EarlierShare& earlier) {
  // An empty resumedAfter marks a run that did not resume, as it does for the text report.
  if (earlier.resumedAfter.empty()) {
    json->Null();
    return;
  }
  json->BeginObject();
  json->Key("after");
  json->String(PlainDigits(earlier.resumedAfter));
  json->Key("earlier_calculations");
  json->Integer(earlier.calculations);
  json->Key("earlier_primes");
  json->Number(earlier.primes);
  json->EndObject();
}

}  // namespace

std::string FormatSearchReportJson(const SearchOptions& options, const EarlierShare& earlier,
                                   const SearchOutcome& outcome,
                                   const MachineDescription& machine,
                                   const BuildDescription& build) {
  CJsonWriter json;
  json.BeginObject();
  WriteOrigin(&json, outcome.started, machine, build);
  json.Key("command");
  json.String("search");
  json.Key("range");
  WriteRange(&json, options);
  json.Key("threads");
  json.Number(options.threads);
  json.Key("accuracy");
  json.String(AccuracyName(options.accuracy));
  json.Key("rounds");
  json.Number(static_cast<uint64_t>(options.accuracy + SEARCH_ROUNDS_BASE));
  json.Key("kernel_family");
  json.String(machine.searchKernels);
  json.Key("output");
  WriteOutput(&json, options);
  json.Key("calculations");
  if (outcome.countsFit) {
    // Added as decimal texts, so the sum stays exact even where the two shares together pass 64
    // bits.
    json.Integer(AddDecimal(earlier.calculations, std::to_string(outcome.calculations)));
  } else {
    json.Null();
  }
  json.Key("primes");
  if (outcome.countsFit) {
    json.Integer(AddDecimal(std::to_string(earlier.primes), std::to_string(outcome.primes)));
  } else {
    json.Null();
  }
  json.Key("resume");
  WriteResume(&json, earlier);
  json.Key("elapsed_seconds");
  json.Decimal(outcome.elapsedSeconds, 3);
  json.Key("candidates_per_second");
  if (outcome.elapsedSeconds > 0 && outcome.countsFit) {
    // Only this run's calculations are divided, because elapsedSeconds does not cover the
    // interrupted run: 3000 calculations in 2 seconds give 1500.0, whatever the earlier share was.
    json.Decimal(static_cast<double>(outcome.calculations) / outcome.elapsedSeconds, 1);
  } else {
    json.Null();
  }
  json.Key("cpu_user_seconds");
  json.Decimal(outcome.userSeconds, 3);
  json.Key("cpu_system_seconds");
  json.Decimal(outcome.systemSeconds, 3);
  const std::pair<const char*, bool> flags[] = {{"interrupted", outcome.interrupted},
                                                {"aborted", outcome.aborted},
                                                {"write_failed", outcome.writeFailed},
                                                {"overflow", outcome.overflow}};
  for (const auto& flag : flags) {
    json.Key(flag.first);
    json.Bool(flag.second);
  }
  json.Key("exit_status");
  json.Number(static_cast<uint64_t>(outcome.exitStatus));
  json.EndObject();
  return json.Text() + "\n";
}
