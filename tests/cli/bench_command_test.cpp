// The benchmark command inside the test process: the log in the window's
// line formats, and --json read back, in each mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/options.h"
#include "console/exit_status.h"
#include "console/run_environment.h"
#include "jobs/job_host.h"
#include "tests/cli/affinity_scope.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

// Runs the command inside the test process. gtest builds a new fixture for each test, so a test
// sets just the options it cares about, calls Run or RunJson once, and then looks at out and err.
class BenchCommandTest : public ::testing::Test {
 protected:
  BenchCommandTest() {
    // These two values are where the "-B256-T2" of the expected headers comes from. A test that
    // overrides one of them must expect another header, as the one with 1024 bits does.
    options.threads = 2;
    options.bits = 256;
  }

  int Run() { return RunBenchCommand(options, out.File(), err.File()); }

  // Runs with --json and reads the object back.
  JsonValue RunJson() {
    options.json = true;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function
    // returning void. After a failure here the caller still gets a value, and its own checks run
    // on that.
    EXPECT_EQ(Run(), EXIT_STATUS_OK) << err.Text();
    JsonValue value;
    EXPECT_TRUE(ReadJson(out.Text(), &value)) << out.Text();
    EXPECT_EQ(out.Text().back(), '\n');
    return value;
  }

  BenchOptions options;
  CapturedStream out;
  CapturedStream err;
};

// Splits at newlines and drops them. A last line with no newline at its end still counts, so
// "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The groups are 1 for calculations, 2 for primes, then 3, 4 and 5 for hours, minutes and seconds.
// ResultSeconds reads the last three by these numbers, so a new group placed before them would
// shift what it adds up.
const std::regex RESULT_LINE(
    "計算回数: (\\d+) 回 \\(素数の数: (\\d+) 個\\) / 経過時間: (\\d\\d):(\\d\\d):(\\d\\d\\.\\d\\d)");

// The seconds of a result line matched by RESULT_LINE.
double ResultSeconds(const std::smatch& match) {
  // "00:01:02.50" gives 0 * 3600 + 1 * 60 + 2.5 = 62.5. The match must have succeeded first: on
  // empty groups std::stoi throws.
  return std::stoi(match[3]) * 3600.0 + std::stoi(match[4]) * 60.0 + std::stod(match[5]);
}

TEST_F(BenchCommandTest, LogHasTheWindowsLines) {
  options.mode = BENCH_CT;
  options.target = 300;
  options.tests = 3;
  ASSERT_EQ(Run(), EXIT_STATUS_OK);
  const std::string log = out.Text();
  EXPECT_EQ(log.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(log);
  // The header, three results, the score and the statistics. Fatal, because the lines are indexed
  // up to 5 below.
  ASSERT_EQ(lines.size(), 6u) << log;
  EXPECT_EQ(lines[0], "テスト: CT300-B256-T2");
  double longest = 0;
  for (int i = 1; i <= 3; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, RESULT_LINE)) << lines[i];
    EXPECT_EQ(match[1], "300");
    // Keeps the slowest of the three printed times. Whether all three tests were short depends on
    // that one alone, and the check of the warning below needs to know it.
    longest = std::max(longest, ResultSeconds(match));
  }
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("スコア: \\d+"))) << lines[4];
  // Ours after the window's lines: the spread of the test times.
  const std::string number = "\\d+\\.\\d{4} 秒";
  EXPECT_TRUE(std::regex_match(
      lines[5], std::regex("統計 \\(3 回\\): 時間 平均 " + number + "、標準偏差 " + number +
                           "、中央値 " + number + "、最小 " + number + "、最大 " + number +
                           " / CPU 時間 ユーザー \\d+\\.\\d\\d 秒、システム \\d+\\.\\d\\d 秒")))
      << lines[5];
  // No progress line off a terminal; tests this short are warned about (on a
  // loaded machine, under a sanitizer, they may take longer: then they are not).
  const bool warnedShort =
      err.Text().find("zentrovar-cli: 警告: 0.5 秒未満のテストが 3 回あります (最短 0.") !=
      std::string::npos;
  // The search above is for a warning that counts exactly 3 short tests. With a longest time of
  // 0.12 all three are under half a second, so it must be there; with 0.50 or more at least one is
  // not, so it must not. Printed times have two decimals, and 0.49 is too near the limit to say,
  // so neither branch takes it.
  if (longest < 0.49) {
    EXPECT_TRUE(warnedShort) << err.Text();
  } else if (longest >= 0.5) {
    EXPECT_FALSE(warnedShort) << err.Text();
  }
  // Tests this short may also differ in rate, which is warned about too.
  for (const std::string& line : Lines(err.Text())) {
    // rfind with position 0 can match at the very start and nowhere else, which makes it a test
    // for a prefix. Each line on stderr has to be a warning; which warnings appear is left open.
    EXPECT_EQ(line.rfind("zentrovar-cli: 警告: ", 0), 0u) << err.Text();
  }
}

TEST_F(BenchCommandTest, CalculationsModeJson) {
  options.mode = BENCH_CT;
  options.target = 200;
  options.tests = 2;
  // Given as a number in the options, sync comes back as a JSON boolean and adds "-S" to the
  // header.
  options.sync = 1;
  const JsonValue run = RunJson();
  EXPECT_EQ(run["mode"].text, "ct");
  EXPECT_EQ(run["target"].number, 200);
  EXPECT_EQ(run["tests"].number, 2);
  EXPECT_EQ(run["bits"].number, 256);
  EXPECT_EQ(run["threads"].number, 2);
  EXPECT_TRUE(run["sync"].boolean);
  EXPECT_EQ(run["header"].text, "テスト: CT200-B256-T2-S");
  ASSERT_EQ(run["results"].items.size(), 2u);
  for (const JsonValue& test : run["results"].items) {
    // The count is exact although two threads share the work: a test neither stops short of its
    // target nor reports calculations beyond it. Primes and times are not fixed by the target, so
    // for them the kind is enough.
    EXPECT_EQ(test["calculations"].number, 200);
    EXPECT_EQ(test["primes"].kind, JsonValue::NUMBER);
    EXPECT_EQ(test["milliseconds"].kind, JsonValue::NUMBER);
    EXPECT_FALSE(test["overflow"].boolean);
  }
  EXPECT_FALSE(run["aborted"].boolean);
  EXPECT_FALSE(run["overflow"].boolean);
  EXPECT_EQ(run["score"].kind, JsonValue::NUMBER);
}

TEST_F(BenchCommandTest, PrimesModeJson) {
  options.mode = BENCH_PT;
  options.target = 3;
  options.tests = 2;
  const JsonValue run = RunJson();
  EXPECT_EQ(run["mode"].text, "pt");
  EXPECT_EQ(run["header"].text, "テスト: PT3-B256-T2");
  ASSERT_EQ(run["results"].items.size(), 2u);
  for (const JsonValue& test : run["results"].items) {
    // Here the target counts primes, and the test ends at exactly three. The calculations can be
    // no fewer than the primes they found, but how many more is a matter of the run, hence the
    // lower bound.
    EXPECT_EQ(test["primes"].number, 3);
    EXPECT_GE(test["calculations"].number, 3);
  }
  EXPECT_EQ(run["score"].kind, JsonValue::NUMBER);
}

TEST_F(BenchCommandTest, FixedTimeModeJsonScoresTheMeanCalculations) {
  options.mode = BENCH_TC;
  options.target = 1;
  options.tests = 1;
  const JsonValue run = RunJson();
  EXPECT_EQ(run["mode"].text, "tc");
  EXPECT_EQ(run["header"].text, "テスト: TC1-B256-T2");
  ASSERT_EQ(run["results"].items.size(), 1u);
  const double calculations = run["results"].items[0]["calculations"].number;
  EXPECT_GT(calculations, 0);
  // One test: the mean of its calculations is its own count.
  EXPECT_EQ(run["score"].number, calculations);
  const JsonValue& basis = run["score_basis"];
  EXPECT_EQ(basis["unit"].text, "calculations");
  // In this mode the time is fixed and the score is a count, so more is better. The ct and pt
  // modes score a time, for which the basis says "smaller".
  EXPECT_EQ(basis["better"].text, "larger");
  // A test of a second is long enough to time (a busy machine may still
  // hold it past its target, which is said).
  EXPECT_EQ(run["warnings"].kind, JsonValue::ARRAY);
  // The array must be there even when there is nothing to warn about. Other warnings may stand in
  // it, so each text is searched for the words on shortness instead of expecting an empty list.
  for (const JsonValue& warning : run["warnings"].items) {
    EXPECT_EQ(warning.text.find("秒未満"), std::string::npos) << warning.text;
  }
  EXPECT_EQ(err.Text().find("秒未満"), std::string::npos) << err.Text();
}

TEST_F(BenchCommandTest, LargestStartBitsRun) {
  options.mode = BENCH_CT;
  options.target = 20;
  options.tests = 1;
  options.bits = 1024;
  const JsonValue run = RunJson();
  EXPECT_EQ(run["header"].text, "テスト: CT20-B1024-T2");
  ASSERT_EQ(run["results"].items.size(), 1u);
  EXPECT_EQ(run["results"].items[0]["calculations"].number, 20);
}

// "2026-12-23T19:51:08Z" as a time; -1 when the text is not of that form.
std::time_t ParseUtc(const std::string& text) {
  // Zeroed first, because strptime sets just the fields its format names and timegm reads others
  // as well.
  std::tm utc{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  // strptime returns null on a mismatch and otherwise points past what it read. Requiring the end
  // of the text there also refuses a valid time with something after it.
  if (end == nullptr || *end != '\0') return -1;
  // timegm takes the fields as UTC; mktime would shift them by the local time zone.
  return timegm(&utc);
}

TEST_F(BenchCommandTest, JsonSaysWhereTheResultCameFrom) {
  options.mode = BENCH_CT;
  options.target = 400;
  options.tests = 2;
  // The start time in the JSON has whole seconds, as time() does, so the two readings around the
  // run bound it inclusively. A text that does not parse becomes -1 and fails the lower bound.
  const std::time_t before = std::time(nullptr);
  const JsonValue run = RunJson();
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(run["schema_version"].kind, JsonValue::NUMBER);
  EXPECT_EQ(run["schema_version"].number, 1);
  EXPECT_EQ(run["program"].text, "zentrovar-cli");
  EXPECT_EQ(run["version"].text, ZENTROVAR_TEST_VERSION);
  EXPECT_EQ(run["revision"].kind, JsonValue::STRING);
  EXPECT_FALSE(run["revision"].text.empty());
  const std::time_t started = ParseUtc(run["started_utc"].text);
  EXPECT_GE(started, before) << run["started_utc"].text;
  EXPECT_LE(started, after) << run["started_utc"].text;

  const JsonValue& machine = run["machine"];
  ASSERT_EQ(machine.kind, JsonValue::OBJECT);
  EXPECT_EQ(machine["cpu_model"].kind, JsonValue::STRING);
  EXPECT_GE(machine["logical_processors"].number, 1);
  EXPECT_EQ(machine["kernel"].text.rfind("Linux ", 0), 0u);
  EXPECT_GT(machine["memory_bytes"].number, 0);
  ASSERT_EQ(machine["isa_features"].kind, JsonValue::ARRAY);
  for (const JsonValue& feature : machine["isa_features"].items) {
    EXPECT_EQ(feature.kind, JsonValue::STRING);
  }
  // One byte less than the array is offered to gethostname, so the last zero stays in place and
  // the name is terminated even if it had to be cut.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(machine["host_name"].text, host);
  EXPECT_EQ(machine["operating_system"].kind, JsonValue::STRING);
  EXPECT_FALSE(machine["operating_system"].text.empty());
  const double logical = machine["logical_processors"].number;
  ASSERT_EQ(machine["allowed_processors"].kind, JsonValue::NUMBER);
  EXPECT_GE(machine["allowed_processors"].number, 1);
  EXPECT_LE(machine["allowed_processors"].number, logical);
  // Known on Linux, and never more cores than logical processors.
  ASSERT_EQ(machine["physical_cores"].kind, JsonValue::NUMBER);
  EXPECT_GE(machine["physical_cores"].number, 1);
  EXPECT_LE(machine["physical_cores"].number, logical);
  for (const char* frequency : {"base_frequency_mhz", "current_frequency_mhz"}) {
    const JsonValue& value = machine[frequency];
    // An unknown frequency is written as null. A zero would be taken for a measurement, so it
    // fails here.
    EXPECT_TRUE(value.kind == JsonValue::NUL || (value.kind == JsonValue::NUMBER && value.number > 0))
        << frequency;
  }
  ASSERT_EQ(machine["caches"].kind, JsonValue::ARRAY);
  for (const JsonValue& cache : machine["caches"].items) {
    EXPECT_GE(cache["level"].number, 1);
    EXPECT_EQ(cache["type"].kind, JsonValue::STRING);
    EXPECT_GT(cache["size_bytes"].number, 0);
    EXPECT_EQ(cache["shared_by"].kind, JsonValue::NUMBER);
  }
  // The family in force: the default here, as no --kernel was given.
  EXPECT_EQ(machine["search_kernels"].text, mw_kernel_family_name(mw_mont_kernel_family()));
  const JsonValue& build = run["build"];
  ASSERT_EQ(build.kind, JsonValue::OBJECT);
  for (const char* member : {"compiler", "flags", "build_type"}) {
    EXPECT_EQ(build[member].kind, JsonValue::STRING) << member;
  }
  // The flags and the build type may be empty strings, but a compiler is named in any case.
  EXPECT_FALSE(build["compiler"].text.empty());

  // The rate of each test is its own calculations over its own time.
  ASSERT_EQ(run["results"].items.size(), 2u);
  for (const JsonValue& test : run["results"].items) {
    const double ms = test["milliseconds"].number;
    const JsonValue& rate = test["calculations_per_second"];
    // A quick test can measure 0 milliseconds. There is no rate then, and the JSON has null in its
    // place.
    if (ms == 0) {
      EXPECT_EQ(rate.kind, JsonValue::NUL);
    } else {
      ASSERT_EQ(rate.kind, JsonValue::NUMBER);
      // The tolerance fits a rate rounded to one decimal, which is off by up to 0.05. With 7 ms,
      // 400 * 1000 / 7 = 57142.857 is written as 57142.9, a difference of 0.043.
      EXPECT_NEAR(rate.number, 400 * 1000 / ms, 0.051);
    }
  }
}

// The run's statistics, read back, agree with its own per-test figures,
// and the score follows from its stated basis.
TEST_F(BenchCommandTest, StatisticsAndScoreFollowFromThePerTestFigures) {
  for (const int mode : {BENCH_CT, BENCH_PT}) {
    SCOPED_TRACE(mode);
    options.mode = mode;
    options.target = mode == BENCH_CT ? 500 : 20;
    options.tests = 4;
    // Fresh streams for each mode. Both runs written to the fixture's out would leave two objects
    // in one text, and the reader is to get one.
    CapturedStream runOut, runErr;
    options.json = true;
    ASSERT_EQ(RunBenchCommand(options, runOut.File(), runErr.File()), EXIT_STATUS_OK);
    JsonValue run;
    ASSERT_TRUE(ReadJson(runOut.Text(), &run)) << runOut.Text();
    const std::vector<JsonValue>& results = run["results"].items;
    ASSERT_EQ(results.size(), 4u);
    std::vector<double> seconds, rates;
    double scoredSum = 0;
    for (const JsonValue& test : results) {
      ASSERT_EQ(test["seconds"].kind, JsonValue::NUMBER);
      ASSERT_EQ(test["score_milliseconds"].kind, JsonValue::NUMBER);
      seconds.push_back(test["seconds"].number);
      // Tests too short for a rate have null here and are left out, so rates can be shorter than
      // seconds, or empty.
      if (test["calculations_per_second"].kind == JsonValue::NUMBER) {
        rates.push_back(test["calculations_per_second"].number);
      }
      // The microsecond figure and the millisecond one time the same span.
      EXPECT_NEAR(test["seconds"].number * 1000, test["score_milliseconds"].number, 1.5);
      scoredSum += test["score_milliseconds"].number;
    }
    // Sorted in a copy, for the median and the two ends.
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (const double value : seconds) mean += value / seconds.size();
    double squares = 0;
    for (const double value : seconds) squares += (value - mean) * (value - mean);
    const JsonValue& spread = run["statistics"]["seconds"];
    EXPECT_EQ(run["statistics"]["tests"].number, 4);
    EXPECT_NEAR(spread["mean"].number, mean, 2e-6);
    // With four tests the median is the mean of the two in the middle: 1, 2, 4 and 9 give (2 + 4)
    // / 2 = 3. The number of tests is built into these indices and into the divisor 3 below.
    EXPECT_NEAR(spread["median"].number, (sorted[1] + sorted[2]) / 2, 2e-6);
    EXPECT_NEAR(spread["min"].number, sorted.front(), 1e-6);
    EXPECT_NEAR(spread["max"].number, sorted.back(), 1e-6);
    // The sample deviation, which divides the squares by one less than the number of tests.
    EXPECT_NEAR(spread["stddev"].number, std::sqrt(squares / 3), 2e-6);
    const JsonValue& rateSpread = run["statistics"]["calculations_per_second"];
    // With no rate at all, min_element would return end(), which must not be dereferenced.
    if (!rates.empty()) {
      EXPECT_NEAR(rateSpread["min"].number, *std::min_element(rates.begin(), rates.end()), 0.051);
      EXPECT_NEAR(rateSpread["max"].number, *std::max_element(rates.begin(), rates.end()), 0.051);
    }
    // ct and pt: the floor of the mean scored time, to the last prime in pt.
    const JsonValue& basis = run["score_basis"];
    EXPECT_EQ(basis["unit"].text, "milliseconds");
    EXPECT_EQ(basis["better"].text, "smaller");
    EXPECT_EQ(basis["divisor"].number, 4);
    ASSERT_EQ(basis["figures"].items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(basis["figures"].items[i].number, results[i]["score_milliseconds"].number);
    }
    // Scored times of 30, 40, 41 and 42 add up to 153, and 153 / 4 = 38.25 gives a score of 38.
    EXPECT_EQ(run["score"].number, std::floor(scoredSum / 4));
    for (const char* time : {"cpu_user_seconds", "cpu_system_seconds", "elapsed_seconds"}) {
      EXPECT_EQ(run[time].kind, JsonValue::NUMBER) << time;
      EXPECT_GE(run[time].number, 0) << time;
    }
    EXPECT_GT(run["cpu_user_seconds"].number, 0);
  }
}

// The processors this process may run on are those of its affinity mask,
// not the machine's.
TEST(MachineDescriptionTest, AllowedProcessorsFollowTheAffinity) {
  AffinityScope affinity;
  ASSERT_TRUE(affinity.Narrow(1));
  // Described while the mask is narrow, and checked after it is restored. Should an assertion end
  // the test in between, the destructor of affinity gives the mask back, so later tests are not
  // left on one processor.
  const MachineDescription pinned = DescribeMachine();
  ASSERT_TRUE(affinity.Restore());
  EXPECT_EQ(pinned.allowedProcessors, 1u);
  // Compared with the mask the thread began with, not with the machine's processors, as the test
  // program may itself have been started on a few of them.
  EXPECT_EQ(DescribeMachine().allowedProcessors,
            static_cast<uint32_t>(CPU_COUNT(&affinity.Original())));
}

}  // namespace
