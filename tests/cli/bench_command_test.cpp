// The benchmark command inside the test process: the log in the window's
// line formats, and --json read back, in each mode.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/bench_command.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "jobs/job_host.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"

namespace {

class BenchCommandTest : public ::testing::Test {
 protected:
  BenchCommandTest() {
    options.threads = 2;
    options.bits = 256;
  }

  int Run() { return RunBenchCommand(options, out.File(), err.File()); }

  // Runs with --json and reads the object back.
  JsonValue RunJson() {
    options.json = true;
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

const std::regex RESULT_LINE(
    "計算回数: (\\d+) 回 \\(素数の数: (\\d+) 個\\) / 経過時間: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d");

TEST_F(BenchCommandTest, LogHasTheWindowsLines) {
  options.mode = BENCH_CT;
  options.target = 300;
  options.tests = 3;
  ASSERT_EQ(Run(), EXIT_STATUS_OK);
  const std::string log = out.Text();
  EXPECT_EQ(log.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 5u) << log;
  EXPECT_EQ(lines[0], "テスト: CT300-B256-T2");
  for (int i = 1; i <= 3; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, RESULT_LINE)) << lines[i];
    EXPECT_EQ(match[1], "300");
  }
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("スコア: \\d+"))) << lines[4];
  EXPECT_EQ(err.Text(), "");  // no progress line off a terminal
}

TEST_F(BenchCommandTest, CalculationsModeJson) {
  options.mode = BENCH_CT;
  options.target = 200;
  options.tests = 2;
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
  std::tm utc{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (end == nullptr || *end != '\0') return -1;
  return timegm(&utc);
}

TEST_F(BenchCommandTest, JsonSaysWhereTheResultCameFrom) {
  options.mode = BENCH_CT;
  options.target = 400;
  options.tests = 2;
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
  const JsonValue& build = run["build"];
  ASSERT_EQ(build.kind, JsonValue::OBJECT);
  for (const char* member : {"compiler", "flags", "build_type"}) {
    EXPECT_EQ(build[member].kind, JsonValue::STRING) << member;
  }
  EXPECT_FALSE(build["compiler"].text.empty());

  // The rate of each test is its own calculations over its own time.
  ASSERT_EQ(run["results"].items.size(), 2u);
  for (const JsonValue& test : run["results"].items) {
    const double ms = test["milliseconds"].number;
    const JsonValue& rate = test["calculations_per_second"];
    if (ms == 0) {
      EXPECT_EQ(rate.kind, JsonValue::NUL);
    } else {
      ASSERT_EQ(rate.kind, JsonValue::NUMBER);
      EXPECT_NEAR(rate.number, 400 * 1000 / ms, 0.051);
    }
  }
}

}  // namespace
