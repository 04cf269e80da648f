/*
 * Reads an earlier benchmark result from JSON, lets its parameters fill in those the user did not
 * give, and compares a new run with it. ParseBaseline does the reading through one MemberReader,
 * whose first failure makes all later reads return empty values, so a single check at the end is
 * enough. ApplyBaselineParameters belongs before the run, CompareWithBaseline after it.
 * FormatComparison then needs the same baseline and run that the comparison was made from, because
 * it looks the tests up again by index.
 */
#include "console/bench_baseline.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "console/bench_json.h"
#include "console/terminal_text.h"
#include "jobs/job_host.h"
#include "jobs/job_limits.h"

namespace {

using nlohmann::json;

// A member that is missing or of the wrong kind makes the file damaged;
// the reader stops at the first one and names it.
class MemberReader {
 public:
  // The name of the bad member doubles as the failure flag, so a name given to the reader must not
  // be empty.
  bool Failed() const { return !m_bad.empty(); }
  const std::string& Bad() const { return m_bad; }

  // Returns a pointer into object, which must outlive its use, or null once anything has failed.
  // Callers can therefore read several members in a row without checking each.
  const json* Member(const json& object, const char* name, json::value_t kind) {
    if (Failed()) return nullptr;
    const auto it = object.find(name);
    const bool unsignedWanted = kind == json::value_t::number_unsigned;
    // The parser keeps 4 as unsigned, -1 as signed and 4.0 as floating point, so only the first
    // passes where an unsigned number is wanted.
    if (it == object.end() ||
        (unsignedWanted ? !it->is_number_unsigned() : it->type() != kind)) {
      m_bad = name;
      return nullptr;
    }
    return &*it;
  }

  // An empty result may be a real empty string or a failure; only Failed tells them apart.
  std::string Text(const json& object, const char* name) {
    const json* value = Member(object, name, json::value_t::string);
    return value != nullptr ? value->get<std::string>() : "";
  }

  // An unsigned number in [min, max].
  uint64_t Number(const json& object, const char* name, uint64_t min = 0,
                  uint64_t max = std::numeric_limits<uint32_t>::max()) {
    const json* value = Member(object, name, json::value_t::number_unsigned);
    if (value == nullptr) return 0;
    const uint64_t number = value->get<uint64_t>();
    // The default maximum is that of 32 bits, which lets callers cast the result to uint32_t
    // without loss: 4294967296 is refused instead of becoming 0.
    if (number < min || number > max) {
      m_bad = name;
      return 0;
    }
    return number;
  }

  bool Bool(const json& object, const char* name) {
    const json* value = Member(object, name, json::value_t::boolean);
    return value != nullptr && value->get<bool>();
  }

  void Fail(const char* name) {
    // Keeps the first name, so the message points at the earliest problem and not at one that
    // followed from it.
    if (!Failed()) m_bad = name;
  }

 private:
  std::string m_bad;
};

void ReadMachine(MemberReader* reader, const json& object, MachineDescription* machine) {
  machine->cpuModel = reader->Text(object, "cpu_model");
  machine->logicalProcessors = static_cast<uint32_t>(reader->Number(object, "logical_processors"));
  machine->kernel = reader->Text(object, "kernel");
  // Needs the full 64-bit range: 16 GiB is 17179869184 bytes, already beyond the default maximum.
  machine->memoryBytes = reader->Number(object, "memory_bytes", 0, UINT64_MAX);
  const json* features = reader->Member(object, "isa_features", json::value_t::array);
  if (features == nullptr) return;
  for (const json& feature : *features) {
    if (!feature.is_string()) {
      reader->Fail("isa_features");
      return;
    }
    machine->isaFeatures.push_back(feature.get<std::string>());
  }
}

void ReadParameters(MemberReader* reader, const json& object, BenchBaseline* baseline) {
  const std::string mode = reader->Text(object, "mode");
  // After a failed read mode is only an empty placeholder, so it is not looked up and the mode
  // keeps its default.
  if (!reader->Failed() && !BenchModeFromName(mode, &baseline->mode)) reader->Fail("mode");
  uint32_t targetMin = 0, targetMax = 0, fallback = 0;
  // The permitted target depends on the mode, so the mode has to be read before the target.
  BenchTargetField(baseline->mode, &targetMin, &targetMax, &fallback);
  baseline->target = static_cast<uint32_t>(reader->Number(object, "target", targetMin, targetMax));
  baseline->tests =
      static_cast<uint32_t>(reader->Number(object, "tests", BENCH_LOOP_MIN, BENCH_LOOP_MAX));
  baseline->bits = static_cast<uint32_t>(reader->Number(object, "bits", BENCH_BIT_MIN, BENCH_BIT_MAX));
  // The range alone would let through values between the steps. After a failed read bits is 0,
  // which passes here, but the failure is already recorded.
  if (baseline->bits % BENCH_BIT_STEP != 0) reader->Fail("bits");
  baseline->threads =
      static_cast<uint32_t>(reader->Number(object, "threads", BENCH_THREAD_MIN, BENCH_THREAD_MAX));
  baseline->sync = reader->Bool(object, "sync") ? 1 : 0;
}

void ReadResults(MemberReader* reader, const json& object, BenchBaseline* baseline) {
  const json* results = reader->Member(object, "results", json::value_t::array);
  if (results == nullptr) return;
  for (const json& item : *results) {
    if (!item.is_object()) {
      reader->Fail("results");
      return;
    }
    // Filled in separately and appended only when all its members were read, so the list holds no
    // half-read test.
    BenchTestResult result;
    result.calculations = static_cast<uint32_t>(reader->Number(item, "calculations"));
    result.primes = static_cast<uint32_t>(reader->Number(item, "primes"));
    result.milliseconds = static_cast<uint32_t>(reader->Number(item, "milliseconds"));
    result.overflow = reader->Bool(item, "overflow");
    if (reader->Failed()) return;
    baseline->results.push_back(result);
  }
  // The score must be present but may be null, which leaves hasScore false. Looking it up directly
  // allows for both kinds, where Member accepts just one.
  const auto score = object.find("score");
  if (score == object.end() || !(score->is_null() || score->is_number_unsigned())) {
    reader->Fail("score");
  } else if (score->is_number_unsigned()) {
    baseline->score = static_cast<uint32_t>(reader->Number(object, "score"));
    baseline->hasScore = true;
  }
}

// True when no array or object of text lies deeper than maxDepth: the
// parser keeps its own stack, but printing or destroying a value nested
// a hundred thousand deep would recurse that deep.
bool NestedWithin(const std::string& text, int maxDepth) {
  // Works on the raw text, before anything is built from it. With maxDepth 2, "[[1]]" passes and
  // "[[[1]]]" is refused at its third bracket.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Brackets inside a string are text and do not count: {"a":"[["} has depth 1.
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string and an
        // escaped backslash does not hide the real end.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      // Unbalanced text can take this below zero; rejecting such text is left to the parser.
      --depth;
    }
  }
  return true;
}

// A value of the file as a message quotes it: a number or a short excerpt
// of a string, only the kind of an array or object.
std::string QuotedValue(const json& value) {
  if (value.is_structured()) return std::string("(") + value.type_name() + ")";
  return TerminalText(value.dump());
}

std::string Number(uint64_t value) { return std::to_string(value); }

std::string FeatureList(const std::vector<std::string>& features) {
  // A word in place of nothing, so a change from or to an empty list stays readable in the
  // comparison.
  if (features.empty()) return "なし";
  std::string text;
  for (const std::string& feature : features) text += (text.empty() ? "" : " ") + feature;
  return text;
}

// The longest text of a baseline that a line of the comparison shows.
constexpr std::size_t SHOWN_TEXT_BYTES = 200;

std::string Shown(const std::string& text) { return TerminalText(text, SHOWN_TEXT_BYTES); }

// "name old → new" when the two differ.
void NoteChange(std::vector<std::string>* changes, const char* name, const std::string& before,
                const std::string& after) {
  // Compares the complete texts; Shown shortens only what is displayed.
  if (before != after) {
    changes->push_back(std::string(name) + " " + Shown(before) + " → " + Shown(after));
  }
}

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f 倍", ratio);
  return text;
}

std::string Rate(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", rate);
  return text;
}

}  // namespace

// Checks go from the general to the particular: nesting, syntax, program, schema, then members. A
// file from another program is thus reported as such and not as damaged. The baseline is reset
// first and filled as members are read, so after a status other than BASELINE_OK it may be partly
// filled and must not be used. The message is set only on failure.
BaselineStatus ParseBaseline(const std::string& text, BenchBaseline* baseline,
                             std::string* message) {
  *baseline = BenchBaseline();
  if (!NestedWithin(text, BASELINE_MAX_DEPTH)) {
    *message = "壊れています (配列やオブジェクトの入れ子が " + std::to_string(BASELINE_MAX_DEPTH) +
               " 段を超えます)";
    return BASELINE_DAMAGED;
  }
  // The parser takes a NUL byte for the end of its input, so text after one
  // would pass unread where any other trailing text is refused; JSON has no
  // place for a raw NUL.
  const std::string::size_type nul = text.find('\0');
  // With exceptions off, a syntax error yields a discarded value. Text holding a NUL is given the
  // same value, so one check below handles both.
  const json document = nul != std::string::npos
                            ? json(json::value_t::discarded)
                            : json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    *message = "壊れています (JSON として読めません)";
    return BASELINE_DAMAGED;
  }
  const auto program = document.is_object() ? document.find("program") : document.end();
  // The order of these tests matters: the iterator is dereferenced only once the document is known
  // to be an object that has the member.
  if (!document.is_object() || program == document.end() || !program->is_string() ||
      program->get<std::string>() != BENCH_JSON_PROGRAM) {
    *message = "zentrovar-cli bench --json の結果ではありません";
    return BASELINE_NOT_OURS;
  }
  const auto schema = document.find("schema_version");
  // The members are read only under the one schema version this reader knows. A missing version is
  // refused just like a different one.
  if (schema == document.end() || !schema->is_number_unsigned() ||
      schema->get<uint64_t>() != static_cast<uint64_t>(BENCH_JSON_SCHEMA_VERSION)) {
    const std::string version = schema == document.end() ? "(なし)" : QuotedValue(*schema);
    *message = "スキーマのバージョン " + version + " には対応していません (対応しているのは " +
               std::to_string(BENCH_JSON_SCHEMA_VERSION) + ")";
    return BASELINE_OTHER_SCHEMA;
  }
  // One reader serves the whole document, so a failure in any section also stops the sections
  // after it.
  MemberReader reader;
  baseline->version = reader.Text(document, "version");
  baseline->revision = reader.Text(document, "revision");
  baseline->started = reader.Text(document, "started_utc");
  baseline->header = reader.Text(document, "header");
  const json* machine = reader.Member(document, "machine", json::value_t::object);
  if (machine != nullptr) ReadMachine(&reader, *machine, &baseline->machine);
  ReadParameters(&reader, document, baseline);
  ReadResults(&reader, document, baseline);
  if (reader.Failed()) {
    *message = "壊れています (項目 '" + reader.Bad() + "' がないか、型または値が正しくありません)";
    return BASELINE_DAMAGED;
  }
  return BASELINE_OK;
}

// Whatever the user gave wins, and the baseline fills the rest. The mode is settled first because
// the target depends on it.
void ApplyBaselineParameters(const BenchBaseline& baseline, BenchOptions* options) {
  const unsigned given = options->given;
  if (!(given & BENCH_GIVEN_MODE)) options->mode = baseline.mode;
  if (!(given & BENCH_GIVEN_TARGET)) {
    uint32_t min = 0, max = 0, fallback = 0;
    BenchTargetField(options->mode, &min, &max, &fallback);
    // A target means something only within its mode. If the user chose another mode and gave no
    // target, that mode's default is used instead of the baseline's number.
    options->target = options->mode == baseline.mode ? baseline.target : fallback;
  }
  if (!(given & BENCH_GIVEN_TESTS)) options->tests = baseline.tests;
  if (!(given & BENCH_GIVEN_BITS)) options->bits = baseline.bits;
  if (!(given & BENCH_GIVEN_THREADS)) options->threads = baseline.threads;
  if (!(given & BENCH_GIVEN_SYNC)) options->sync = baseline.sync;
}

BenchComparison CompareWithBaseline(const BenchBaseline& baseline, const BenchOptions& options,
                                    const BenchRun& run, const MachineDescription& machine) {
  BenchComparison comparison;
  std::vector<std::string>* parameters = &comparison.parameterChanges;
  NoteChange(parameters, "モード", BenchModeName(baseline.mode), BenchModeName(options.mode));
  NoteChange(parameters, "目標値", Number(baseline.target), Number(options.target));
  NoteChange(parameters, "テスト回数", Number(baseline.tests), Number(options.tests));
  NoteChange(parameters, "開始ビット数", Number(baseline.bits), Number(options.bits));
  NoteChange(parameters, "スレッド数", Number(baseline.threads), Number(options.threads));
  NoteChange(parameters, "同期", baseline.sync ? "あり" : "なし", options.sync ? "あり" : "なし");

  const MachineDescription& old = baseline.machine;
  std::vector<std::string>* machines = &comparison.machineChanges;
  NoteChange(machines, "プロセッサ", old.cpuModel, machine.cpuModel);
  NoteChange(machines, "論理プロセッサ数", Number(old.logicalProcessors),
             Number(machine.logicalProcessors));
  NoteChange(machines, "命令セット拡張", FeatureList(old.isaFeatures),
             FeatureList(machine.isaFeatures));
  NoteChange(machines, "カーネル", old.kernel, machine.kernel);
  NoteChange(machines, "メモリ (バイト)", Number(old.memoryBytes), Number(machine.memoryBytes));

  // Only tests that both runs have can be compared by index; FormatComparison mentions a
  // difference in their number.
  const std::size_t common = std::min(baseline.results.size(), run.results.size());
  for (std::size_t i = 0; i < common; ++i) {
    const BenchTestResult& before = baseline.results[i];
    const BenchTestResult& after = run.results[i];
    const double oldRate = CalculationsPerSecond(before.calculations, before.milliseconds);
    const double newRate = CalculationsPerSecond(after.calculations, after.milliseconds);
    // Above 1 means faster now: rates of 2000 and 3000 give 1.5. A rate of 0 on either side gives
    // 0, which FormatComparison takes as "not comparable", and this also avoids dividing by zero.
    comparison.testRatios.push_back(oldRate > 0 && newRate > 0 ? newRate / oldRate : 0);
  }
  // Scores of different modes measure different things.
  if (baseline.hasScore && baseline.score != 0 && !run.aborted && baseline.mode == options.mode) {
    comparison.hasScoreRatio = true;
    // The cast makes this a floating-point division; the condition above has ruled out a baseline
    // score of 0.
    comparison.scoreRatio = static_cast<double>(run.score) / baseline.score;
  }
  return comparison;
}

std::string FormatComparison(const BenchBaseline& baseline, const BenchRun& run,
                             const BenchComparison& comparison) {
  std::string text = "基準: " + Shown(baseline.header) + " (" + Shown(baseline.started) +
                     "、バージョン " + Shown(baseline.version) + " " + Shown(baseline.revision) +
                     ")\n";
  auto list = [](const std::vector<std::string>& changes) {
    std::string joined;
    for (const std::string& change : changes) joined += (joined.empty() ? "" : "、") + change;
    return joined;
  };
  if (!comparison.parameterChanges.empty()) {
    text += "パラメーターが基準と異なります: " + list(comparison.parameterChanges) + "\n";
  }
  if (!comparison.machineChanges.empty()) {
    text += "マシンが基準と異なります: " + list(comparison.machineChanges) + "\n";
  }
  for (std::size_t i = 0; i < comparison.testRatios.size(); ++i) {
    // These indexes are valid because testRatios is no longer than the shorter of the two result
    // lists.
    const BenchTestResult& before = baseline.results[i];
    const BenchTestResult& after = run.results[i];
    text += "テスト " + std::to_string(i + 1) + " 前回比: ";
    // An exact test is right here, since 0 is stored as a marker and a real ratio comes from two
    // positive rates.
    if (comparison.testRatios[i] == 0) {
      text += "計測時間が短すぎて比べられません\n";
      continue;
    }
    text += Ratio(comparison.testRatios[i]) + " (計算回数/秒 " +
            Rate(CalculationsPerSecond(before.calculations, before.milliseconds)) + " → " +
            Rate(CalculationsPerSecond(after.calculations, after.milliseconds)) + ")\n";
  }
  if (baseline.results.size() != run.results.size()) {
    text += "テスト数が基準と異なります: " + std::to_string(baseline.results.size()) + " → " +
            std::to_string(run.results.size()) + "\n";
  }
  if (!comparison.hasScoreRatio) {
    text += "スコア 前回比: 比べられません (スコアがないか、モードが異なります)\n";
    return text;
  }
  // The score is a mean time in the fixed-work modes, a mean count in the
  // fixed-time mode.
  const char* direction =
      baseline.mode == BENCH_TC ? "計算回数、大きいほど速い" : "ミリ秒、小さいほど速い";
  // A score ratio exists only when both modes match, so the baseline's mode describes both scores.
  // How to read it depends on the mode: 2000 to 1500 gives 0.750, an improvement for milliseconds
  // but a loss for a count in BENCH_TC.
  text += "スコア 前回比: " + Ratio(comparison.scoreRatio) + " (" + Number(baseline.score) +
          " → " + Number(run.score) + "、" + direction + ")\n";
  return text;
}
