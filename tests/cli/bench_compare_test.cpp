// A saved result as a baseline: what is accepted and what is refused with
// which message, which parameters it fills in, the comparison of a run with
// it, and --compare through the command and the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/options.h"
#include "console/bench_baseline.h"
#include "console/exit_status.h"
#include "console/run_environment.h"
#include "jobs/job_host.h"
#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/non_regular_files.h"

namespace {

// A complete result of another machine: PT7-B512-T3-S, two tests.
const std::string BASELINE =
    R"({"schema_version":1,"program":"zentrovar-cli","version":"1.0.0.0","revision":"abc1234",)"
    R"("started_utc":"2026-12-23T19:00:00Z","machine":{"cpu_model":"Test CPU","logical_processors":4,)"
    R"("isa_features":["bmi2","adx"],"kernel":"Linux 6.1.0","memory_bytes":8589934592},)"
    R"("build":{"compiler":"GNU 12.2.0","flags":"-O2","build_type":"Release"},)"
    R"("mode":"pt","target":7,"tests":2,"bits":512,"threads":3,"sync":true,)"
    R"("header":"テスト: PT7-B512-T3-S","results":[)"
    R"({"calculations":900,"primes":7,"milliseconds":30,"calculations_per_second":30000.0,"overflow":false},)"
    R"({"calculations":950,"primes":7,"milliseconds":40,"calculations_per_second":23750.0,"overflow":false}],)"
    R"("aborted":false,"overflow":false,"score":35})";

// BASELINE with the first occurrence of from replaced by to.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = BASELINE;
  const std::string::size_type at = text.find(from);
  // Without this check, a from that no longer occurs in BASELINE would hand back the text
  // unchanged, and the test would go on to judge a file other than the one it names.
  EXPECT_NE(at, std::string::npos) << from;
  // Guarded because replace throws out_of_range when given npos, which would hide the failure
  // reported above.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(BaselineTest, AResultReadsBack) {
  BenchBaseline baseline;
  std::string message;
  ASSERT_EQ(ParseBaseline(BASELINE, &baseline, &message), BASELINE_OK) << message;
  EXPECT_EQ(baseline.mode, BENCH_PT);
  EXPECT_EQ(baseline.target, 7u);
  EXPECT_EQ(baseline.tests, 2u);
  EXPECT_EQ(baseline.bits, 512u);
  EXPECT_EQ(baseline.threads, 3u);
  EXPECT_EQ(baseline.sync, 1);
  EXPECT_EQ(baseline.header, "テスト: PT7-B512-T3-S");
  EXPECT_EQ(baseline.machine.cpuModel, "Test CPU");
  EXPECT_EQ(baseline.machine.isaFeatures, (std::vector<std::string>{"bmi2", "adx"}));
  // 8 GiB, which is 2 to the 33rd, so a field of 32 bits could not hold it.
  EXPECT_EQ(baseline.machine.memoryBytes, 8589934592u);
  ASSERT_EQ(baseline.results.size(), 2u);
  EXPECT_EQ(baseline.results[1].calculations, 950u);
  EXPECT_EQ(baseline.results[1].milliseconds, 40u);
  EXPECT_TRUE(baseline.hasScore);
  EXPECT_EQ(baseline.score, 35u);

  // An aborted run has no score.
  ASSERT_EQ(ParseBaseline(Edited(R"("score":35)", R"("score":null)"), &baseline, &message),
            BASELINE_OK);
  // The same object was filled with a score of 35 above. Reading a null score must clear the flag
  // again, not just leave it alone.
  EXPECT_FALSE(baseline.hasScore);
}

// The cases also fix the order of the checks. A text that is not JSON is damaged; an object
// without our program name is foreign even if it has no version either; then the version is
// judged, where a missing one counts as another schema; and last the fields, the first bad one
// being named. The cases with NUL bytes pass a length to std::string, which would otherwise stop
// at the first NUL.
TEST(BaselineTest, ForeignOtherSchemaAndDamagedFilesAreRefusedWithTheirReason) {
  struct Case {
    std::string text;
    BaselineStatus status;
    const char* message;
  } const cases[] = {
      {"", BASELINE_DAMAGED, "壊れています (JSON として読めません)"},
      {BASELINE.substr(0, BASELINE.size() / 2), BASELINE_DAMAGED, "壊れています (JSON として読めません)"},
      // Trailing bytes, NUL bytes as any others (the parser would stop at one).
      {BASELINE + "x", BASELINE_DAMAGED, "壊れています (JSON として読めません)"},
      {BASELINE + std::string("\0\0", 2), BASELINE_DAMAGED, "壊れています (JSON として読めません)"},
      {BASELINE + std::string("\0x", 2), BASELINE_DAMAGED, "壊れています (JSON として読めません)"},
      {"[1,2]", BASELINE_NOT_OURS, "zentrovar-cli bench --json の結果ではありません"},
      {"{}", BASELINE_NOT_OURS, "zentrovar-cli bench --json の結果ではありません"},
      {Edited(R"("program":"zentrovar-cli")", R"("program":"other")"), BASELINE_NOT_OURS,
       "zentrovar-cli bench --json の結果ではありません"},
      {Edited(R"("schema_version":1)", R"("schema_version":2)"), BASELINE_OTHER_SCHEMA,
       "スキーマのバージョン 2 には対応していません (対応しているのは 1)"},
      {Edited(R"("schema_version":1)", R"("schema_version":"1")"), BASELINE_OTHER_SCHEMA,
       "スキーマのバージョン \"1\" には対応していません (対応しているのは 1)"},
      {Edited(R"("schema_version":1,)", ""), BASELINE_OTHER_SCHEMA,
       "スキーマのバージョン (なし) には対応していません (対応しているのは 1)"},
      {Edited(R"("mode":"pt")", R"("mode":"xx")"), BASELINE_DAMAGED,
       "壊れています (項目 'mode' がないか、型または値が正しくありません)"},
      {Edited(R"("threads":3)", R"("threads":0)"), BASELINE_DAMAGED,
       "壊れています (項目 'threads' がないか、型または値が正しくありません)"},
      {Edited(R"("bits":512)", R"("bits":300)"), BASELINE_DAMAGED,
       "壊れています (項目 'bits' がないか、型または値が正しくありません)"},
      // The target is checked against the baseline's mode (pt: at most 134217727).
      {Edited(R"("target":7)", R"("target":200000000)"), BASELINE_DAMAGED,
       "壊れています (項目 'target' がないか、型または値が正しくありません)"},
      {Edited(R"("calculations":950)", R"("calculations":-950)"), BASELINE_DAMAGED,
       "壊れています (項目 'calculations' がないか、型または値が正しくありません)"},
      {Edited(R"("milliseconds":30)", R"("milliseconds":30.5)"), BASELINE_DAMAGED,
       "壊れています (項目 'milliseconds' がないか、型または値が正しくありません)"},
      {Edited(R"("score":35)", R"("score":"35")"), BASELINE_DAMAGED,
       "壊れています (項目 'score' がないか、型または値が正しくありません)"},
      {Edited(R"("isa_features":["bmi2","adx"])", R"("isa_features":["bmi2",2])"),
       BASELINE_DAMAGED, "壊れています (項目 'isa_features' がないか、型または値が正しくありません)"},
      {Edited(R"("sync":true,)", ""), BASELINE_DAMAGED,
       "壊れています (項目 'sync' がないか、型または値が正しくありません)"},
  };
  for (const Case& c : cases) {
    BenchBaseline baseline;
    std::string message;
    // Failures show the first 80 bytes, enough to tell the cases apart without printing a whole
    // result.
    EXPECT_EQ(ParseBaseline(c.text, &baseline, &message), c.status) << c.text.substr(0, 80);
    EXPECT_EQ(message, c.message) << c.text.substr(0, 80);
  }
}

TEST(BaselineTest, ParametersNotGivenComeFromTheBaseline) {
  BenchBaseline baseline;
  std::string message;
  ASSERT_EQ(ParseBaseline(BASELINE, &baseline, &message), BASELINE_OK);
  // The arguments and the options expected after the baseline has been applied. A value that was
  // given wins even when it is zero: "--bits=0" stays 0 and does not become the baseline's 512,
  // and "--no-sync" turns off the baseline's sync.
  struct Case {
    std::vector<std::string> args;
    int mode;
    uint32_t target, tests, bits, threads;
    int sync;
  } const cases[] = {
      {{"bench"}, BENCH_PT, 7, 2, 512, 3, 1},
      {{"bench", "--threads", "1"}, BENCH_PT, 7, 2, 512, 1, 1},
      {{"bench", "--tests=4", "--bits=0", "--no-sync"}, BENCH_PT, 7, 4, 0, 3, 0},
      {{"bench", "--target", "9"}, BENCH_PT, 9, 2, 512, 3, 1},
      // Another mode takes its own default target, the same mode the baseline's.
      {{"bench", "--mode", "tc"}, BENCH_TC, 60, 2, 512, 3, 1},
      {{"bench", "--mode", "pt"}, BENCH_PT, 7, 2, 512, 3, 1},
      {{"bench", "--mode", "ct", "--target", "50"}, BENCH_CT, 50, 2, 512, 3, 1},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    ASSERT_EQ(line.error, "");
    // Fills the options in place, so the parsed line has to remember which of them were given.
    // "--mode tc" alone shows why the target needs care: the baseline's 7 counts primes and would
    // mean something else in tc, so 60 is expected.
    ApplyBaselineParameters(baseline, &line.bench);
    const BenchOptions& o = line.bench;
    EXPECT_EQ(o.mode, c.mode) << c.args.back();
    EXPECT_EQ(o.target, c.target) << c.args.back();
    EXPECT_EQ(o.tests, c.tests) << c.args.back();
    EXPECT_EQ(o.bits, c.bits) << c.args.back();
    EXPECT_EQ(o.threads, c.threads) << c.args.back();
    EXPECT_EQ(o.sync, c.sync) << c.args.back();
  }
}

// A run of BASELINE's parameters: twice as fast in its first test, too
// short to time in its second, and a score of 70.
class ComparisonTest : public ::testing::Test {
 protected:
  ComparisonTest() {
    std::string message;
    // A constructor cannot hold a fatal gtest assertion, so a failure here is recorded and the
    // test still runs.
    EXPECT_EQ(ParseBaseline(BASELINE, &baseline, &message), BASELINE_OK);
    // No option was given, so all the parameters are the baseline's. That is why a comparison
    // finds no parameter change until a test makes one.
    ApplyBaselineParameters(baseline, &options);
    run.header = "テスト: PT7-B512-T3-S";
    // Calculations, primes, milliseconds and overflow, in that order. The first test does the
    // baseline's 900 calculations in 15 ms instead of 30; the second has 0 ms, from which no rate
    // can be had.
    run.results = {{900, 7, 15, false}, {950, 7, 0, false}};
    // Set by hand and not worked out from the results above, so the ratio of the scores can be
    // checked apart from those of the tests.
    run.score = 70;
    machine = baseline.machine;
  }

  BenchBaseline baseline;
  BenchOptions options;
  BenchRun run;
  MachineDescription machine;
};

TEST_F(ComparisonTest, SameParametersAndMachine) {
  const BenchComparison comparison = CompareWithBaseline(baseline, options, run, machine);
  EXPECT_TRUE(comparison.parameterChanges.empty());
  EXPECT_TRUE(comparison.machineChanges.empty());
  ASSERT_EQ(comparison.testRatios.size(), 2u);
  // 900 calculations in 15 ms are 60000 a second, against the baseline's 30000. A test's ratio is
  // one of rates, so above 1 is faster.
  EXPECT_DOUBLE_EQ(comparison.testRatios[0], 2.0);
  // Zero stands for a test that cannot be compared. It keeps its place in the list, so that index
  // 1 is still test 2.
  EXPECT_EQ(comparison.testRatios[1], 0);
  ASSERT_TRUE(comparison.hasScoreRatio);
  // The new score over the old, 70 / 35. In pt the score is a time, so this 2.0 means slower where
  // the 2.0 of the first test means faster; the printed line therefore says that smaller is
  // faster.
  EXPECT_DOUBLE_EQ(comparison.scoreRatio, 2.0);
  EXPECT_EQ(FormatComparison(baseline, run, comparison),
            "基準: テスト: PT7-B512-T3-S (2026-12-23T19:00:00Z、バージョン 1.0.0.0 abc1234)\n"
            "テスト 1 前回比: 2.000 倍 (計算回数/秒 30000.0 → 60000.0)\n"
            "テスト 2 前回比: 計測時間が短すぎて比べられません\n"
            "スコア 前回比: 2.000 倍 (35 → 70、ミリ秒、小さいほど速い)\n");
}

TEST_F(ComparisonTest, OtherParametersAndMachineAreSaidPlainly) {
  options.threads = 8;
  options.sync = 0;
  options.mode = BENCH_TC;
  options.target = 1;
  machine.cpuModel = "Other CPU";
  machine.isaFeatures.clear();
  // One finished test is left while options.tests is still 2, as after a run that was cut short.
  // The number of tests is therefore no parameter change below; the text reports it on a line of
  // its own, taken from the results.
  run.results.pop_back();
  const BenchComparison comparison = CompareWithBaseline(baseline, options, run, machine);
  EXPECT_EQ(comparison.parameterChanges,
            (std::vector<std::string>{"モード pt → tc", "目標値 7 → 1", "スレッド数 3 → 8",
                                      "同期 あり → なし"}));
  EXPECT_EQ(comparison.machineChanges,
            (std::vector<std::string>{"プロセッサ Test CPU → Other CPU",
                                      "命令セット拡張 bmi2 adx → なし"}));
  // Ratios are made for the tests both sides have: the baseline's second has no partner here.
  EXPECT_EQ(comparison.testRatios.size(), 1u);
  EXPECT_FALSE(comparison.hasScoreRatio);  // a time and a count do not compare
  const std::string text = FormatComparison(baseline, run, comparison);
  EXPECT_NE(text.find("パラメーターが基準と異なります: モード pt → tc、目標値 7 → 1、"
                      "スレッド数 3 → 8、同期 あり → なし\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("マシンが基準と異なります: プロセッサ Test CPU → Other CPU、"
                      "命令セット拡張 bmi2 adx → なし\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("テスト数が基準と異なります: 2 → 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("スコア 前回比: 比べられません"), std::string::npos) << text;
}

// A scratch file that holds text, removed at the end.
class TempFile : public ScratchFile {
 public:
  // Writes the text at once, so the file is complete before its path is passed to a command. A
  // failed write is recorded with the path, and the test goes on.
  explicit TempFile(const std::string& text) : ScratchFile("zentrovar-baseline") {
    EXPECT_TRUE(Write(text)) << Path();
  }
};

// Returns the lines that end in a newline, empty ones included. Text after the last newline is
// dropped, so output whose last line is not ended comes out one line short and fails a check of
// the count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type begin = 0, end;
  while ((end = text.find('\n', begin)) != std::string::npos) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// A tiny saved run of this machine: CT300-B256-T2, two tests.
std::string SavedRun() {
  // The size in bits is left at its default, which is the 256 in the header the tests expect.
  BenchOptions saved;
  saved.mode = BENCH_CT;
  saved.target = 300;
  saved.tests = 2;
  saved.threads = 2;
  saved.json = true;
  CapturedStream out, err;
  // Not fatal, as the function returns a value. The text returned is the very output a user would
  // save, so the tests below also show that --compare accepts what --json writes.
  EXPECT_EQ(RunBenchCommand(saved, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  return out.Text();
}

TEST(CompareCommandTest, RunsTheBaselinesBenchmarkAndPrintsTheRatios) {
  const TempFile file(SavedRun());
  // Nothing but the file is given, so the mode, target, tests and threads of the new run all have
  // to come from it.
  CommandLine line = ParseCommandLine({"bench", "--compare", file.Path()});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  const std::vector<std::string> lines = Lines(out.Text());
  // Header, two tests, score, summary; then the baseline, two ratios, the
  // score's.
  ASSERT_EQ(lines.size(), 9u) << out.Text();
  EXPECT_EQ(lines[0], "テスト: CT300-B256-T2");
  EXPECT_EQ(lines[4].rfind("統計 (2 回): ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("基準: テスト: CT300-B256-T2 (", 0), 0u) << lines[5];
  // Either wording will do for a ratio: 300 calculations may take too little time to compare, and
  // that depends on the machine.
  const std::regex ratio("テスト [12] 前回比: (\\d+\\.\\d{3} 倍 \\(計算回数/秒 .*\\)|計測時間が短すぎて比べられません)");
  EXPECT_TRUE(std::regex_match(lines[6], ratio)) << lines[6];
  EXPECT_TRUE(std::regex_match(lines[7], ratio)) << lines[7];
  EXPECT_TRUE(std::regex_match(lines[8], std::regex("スコア 前回比: .*")) ) << lines[8];
  // Tests this short get the warning, and nothing else goes to stderr.
  for (const std::string& warning : Lines(err.Text())) {
    EXPECT_EQ(warning.rfind("zentrovar-cli: 警告: ", 0), 0u) << warning;
  }
}

TEST(CompareCommandTest, JsonGetsTheComparison) {
  std::string saved = SavedRun();
  // The same run as if from another processor.
  const std::string::size_type model = saved.find("\"cpu_model\":\"");
  ASSERT_NE(model, std::string::npos);
  // 13 is the length of "cpu_model":" with its quotes and colon, so the word goes in at the start
  // of the value and the rest of the model's name stays as it was.
  saved.insert(model + 13, "Older ");
  const TempFile file(saved);
  CommandLine line = ParseCommandLine({"bench", "--compare", file.Path(), "--tests=1", "--json"});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunBenchCommand(line.bench, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  JsonValue run;
  ASSERT_TRUE(ReadJson(out.Text(), &run)) << out.Text();
  // The threads come from the file and the number of tests from the command line. That makes the
  // number of tests the one parameter that changed, from 2 to 1.
  EXPECT_EQ(run["threads"].number, 2);
  EXPECT_EQ(run["tests"].number, 1);
  const JsonValue& comparison = run["comparison"];
  ASSERT_EQ(comparison.kind, JsonValue::OBJECT);
  ASSERT_EQ(comparison["parameter_changes"].items.size(), 1u);
  EXPECT_EQ(comparison["parameter_changes"].items[0].text, "テスト回数 2 → 1");
  ASSERT_EQ(comparison["machine_changes"].items.size(), 1u);
  EXPECT_EQ(comparison["machine_changes"].items[0].text.rfind("プロセッサ Older ", 0), 0u);
  // One test was run, so there is one ratio, although the saved file has two tests.
  ASSERT_EQ(comparison["test_ratios"].items.size(), 1u);
  EXPECT_EQ(comparison["test_ratios"].items[0].kind, JsonValue::NUMBER);
  EXPECT_EQ(comparison["score_ratio"].kind, JsonValue::NUMBER);
}

TEST(CompareCommandTest, TheProgramEndsWithTwoOnABadBaselineAndOneOnAMissingFile) {
  struct Case {
    std::string text;
    const char* reason;
  } const cases[] = {
      {"{\"program\":\"something else\"}", "zentrovar-cli bench --json の結果ではありません"},
      {Edited(R"("schema_version":1)", R"("schema_version":7)"), "スキーマのバージョン 7"},
      {"{\"schema_version\":1,", "壊れています"},
  };
  for (const Case& c : cases) {
    const TempFile file(c.text);
    const RunResult run = RunCli({"bench", "--compare", file.Path()});
    EXPECT_EQ(run.status, EXIT_STATUS_BAD_INPUT) << c.reason;
    // Nothing on stdout: the file is refused before the benchmark prints even its header.
    EXPECT_EQ(run.out, "");
    // Compared as a prefix, since the reasons in the table are the beginnings of longer messages.
    EXPECT_EQ(run.err.rfind("zentrovar-cli: --compare: " + file.Path() + ": " + c.reason, 0), 0u)
        << run.err;
  }
  const RunResult missing = RunCli({"bench", "--compare", "/nonexistent/base.json"});
  // A file that cannot be opened is a failure of the system and not bad input, so the status
  // differs and the message comes without "--compare:".
  EXPECT_EQ(missing.status, EXIT_STATUS_FAILED);
  EXPECT_EQ(missing.err,
            "zentrovar-cli: /nonexistent/base.json: ファイルを開けませんでした。 (No such file or directory)\n");
  // A target given for the baseline's mode is checked against that mode.
  const TempFile file(BASELINE);
  // The command line names no mode, so the target can be judged only once the baseline has said
  // pt, whose upper limit is 134217727. The message then blames --target and not the file.
  const RunResult target = RunCli({"bench", "--compare", file.Path(), "--target", "200000000"});
  EXPECT_EQ(target.status, EXIT_STATUS_BAD_INPUT);
  EXPECT_EQ(target.err,
            "zentrovar-cli: --target: 1 から 134217727 までの整数を入力してください。\n");
}

// Files that would crash the reader, flood the terminal or never end: each
// ends with a short message and its status (2 for what is in the file, 1
// for a file that is none), the terminal given no control character.
TEST(CompareCommandTest, AHostileBaselineEndsWithAShortMessage) {
  // Ends just where the version's value belongs. Each case adds a value and the closing brace, so
  // what is hostile sits in a field that the refusal quotes.
  const std::string schema = R"({"program":"zentrovar-cli","schema_version":)";
  // 100000 arrays, one inside the other. The limit of 64 has to stop the reader on the way down,
  // as recursion that deep could use up the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // An escape sequence that sets a terminal's title, followed by U+009B, which some terminals take
  // as the start of a sequence too. It is two bytes in UTF-8, and the message has to show them as
  // \xC2\x9B.
  const std::string escapes = R"("\u001b]0;title\u0007\u009b31m")";
  struct Case {
    std::string text;
    std::string reason;
  } const cases[] = {
      {schema + deep + "}", "壊れています (配列やオブジェクトの入れ子が 64 段を超えます)"},
      {schema + "\"" + std::string(50 << 20, 'x') + "\"}", "大きすぎます (4194304 バイトを超えます)"},
      {schema + "\"" + std::string(1 << 20, 'x') + "\"}",
       "スキーマのバージョン \"" + std::string(39, 'x') + "…"},
      {schema + escapes + "}",
       R"(スキーマのバージョン "\u001b]0;title\u0007\xC2\x9B31m" には対応していません)"},
      // A right-to-left override would show the rest of the line reversed.
      {schema + R"("\u202eabc\u2066")" + "}",
       R"(スキーマのバージョン "\u202Eabc\u2066" には対応していません)"},
  };
  // The two long strings fall on either side of the size limit. 50 << 20 bytes exceed 4194304 and
  // are refused for that; 1 << 20 bytes are read, and then the version is cut in the message to
  // its quote, 39 letters and an ellipsis.
  for (const Case& c : cases) {
    const TempFile file(c.text);
    const RunResult run = RunCli({"bench", "--compare", file.Path(), "--tests", "1"});
    EXPECT_EQ(run.status, EXIT_STATUS_BAD_INPUT) << c.reason;
    EXPECT_EQ(run.err.rfind("zentrovar-cli: --compare: " + file.Path() + ": " + c.reason, 0), 0u)
        << run.err.substr(0, 300);
    // The messages are bounded as a whole, the path included, so however much the file holds,
    // little of it reaches the terminal.
    EXPECT_LT(run.err.size(), 300u);
  }
  // A name far longer than any path is shown by its two ends.
  const std::string longName = std::string(120000, 'a') + "/base.json";
  const RunResult named = RunCli({"bench", "--compare", longName, "--tests", "1"});
  EXPECT_EQ(named.status, EXIT_STATUS_FAILED);
  EXPECT_EQ(named.err.rfind("zentrovar-cli: " + std::string(80, 'a') + "…", 0), 0u)
      << named.err.substr(0, 300);
  // The name keeps 80 characters at each end. The last 80 are 70 letters and the 10 of
  // "/base.json", so the file's own name stays readable.
  EXPECT_NE(named.err.find("…" + std::string(70, 'a') + "/base.json: "), std::string::npos)
      << named.err.substr(0, 300);
  EXPECT_LT(named.err.size(), 300u);
  const NonRegularFiles files;
  // Each entry brings the message expected for its kind of file. The whole of stderr is compared,
  // and the status is that of a file which could not be read, not that of bad contents.
  for (const NonRegularFiles::Entry& entry : files.Entries()) {
    const RunResult run = RunCli({"bench", "--compare", entry.path, "--tests", "1"});
    EXPECT_EQ(run.status, EXIT_STATUS_FAILED) << entry.path;
    EXPECT_EQ(run.err, "zentrovar-cli: " + entry.path + ": " + entry.message + "\n");
  }
  // A baseline's texts go to the terminal escaped.
  const TempFile file(Edited(R"("header":"テスト: PT7-B512-T3-S")",
                             R"("header":"\u001b]0;title\u0007テスト\u202e")"));
  // This baseline is valid, so the benchmark does run; one test with a target of one prime keeps
  // it short. Its header is the text that could carry control characters to stdout.
  const RunResult run = RunCli({"bench", "--compare", file.Path(), "--tests", "1", "--target", "1"});
  EXPECT_EQ(run.status, EXIT_STATUS_OK) << run.err;
  // A raw string, so it looks for the backslashes and digits themselves. The two checks after it
  // use ordinary strings and look for the real characters, which must be gone.
  EXPECT_NE(run.out.find(R"(基準: \x1B]0;title\x07テスト\u202E ()"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find_first_of("\x1b\x07"), std::string::npos);
  EXPECT_EQ(run.out.find("\u202e"), std::string::npos);
}

TEST(CompareCommandTest, CtrlCStillComparesTheFinishedTests) {
  // A baseline of tests until Ctrl-C.
  const TempFile file(Edited(R"("tests":2)", R"("tests":0)"));
  ChildProcess child({"bench", "--compare", file.Path()});
  ASSERT_TRUE(child.Started());
  // The signal must come after a result line. Sent earlier, it could end the run with no finished
  // test, and there would be no ratio to look for.
  ASSERT_TRUE(child.WaitForStdoutLine("計算回数: ")) << child.Stdout();
  child.Signal(SIGINT);
  EXPECT_EQ(child.Finish(), EXIT_STATUS_INTERRUPTED);
  const std::string& out = child.Stdout();
  // This position is where the searches below begin, so the comparison has to follow the notice of
  // the abort and not merely appear somewhere.
  const std::string::size_type abort = out.find("中止しました。\n");
  ASSERT_NE(abort, std::string::npos) << out;
  EXPECT_NE(out.find("基準: テスト: PT7-B512-T3-S", abort), std::string::npos) << out;
  EXPECT_NE(out.find("テスト 1 前回比: ", abort), std::string::npos) << out;
  // An aborted run has no score, so the ratio of test 1 is given while that of the scores is
  // refused.
  EXPECT_NE(out.find("スコア 前回比: 比べられません", abort), std::string::npos) << out;
}

}  // namespace
