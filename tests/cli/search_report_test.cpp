// The search's report for scripts: the --report file read back and typed,
// its counts exact past 2^32, and --progress=json off a terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/search_command.h"
#include "cli/search_report_json.h"
#include "console/exit_status.h"
#include "console/run_environment.h"
#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/prime_oracle.h"

namespace {

// A report's name in a folder of its own, which the program fills.
class ReportFile {
 public:
  const std::string& Path() const { return m_path; }
  JsonValue Read() const {
    JsonValue value;
    EXPECT_TRUE(ReadJson(ReadWholeFile(m_path), &value)) << ReadWholeFile(m_path);
    return value;
  }

 private:
  const ScratchFolder m_folder{"zentrovar-report"};
  const std::string m_path = m_folder.Path("report.json");
};

// Counts line ends, not lines: "2\n3\n" gives 2 but "2\n3" gives 1, so each prime must have its
// own "\n".
std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(SearchReportTest, TheReportFileHoldsTheRunTyped) {
  const ReportFile report;
  CommandLine line = ParseCommandLine({"search", "--start=1000000", "--count=5000", "--threads=2",
                                       "--none", "--report", report.Path()});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  ASSERT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  const JsonValue run = report.Read();
  // The expected count comes from the oracle, not from the search, so a miscount by the search
  // cannot confirm itself.
  const std::size_t primes = LineCount(OraclePrimes("1000000", "", 5000, 1, "\n"));

  EXPECT_EQ(run["schema_version"].number, 1);
  EXPECT_EQ(run["program"].text, "zentrovar-cli");
  EXPECT_EQ(run["command"].text, "search");
  const JsonValue& range = run["range"];
  EXPECT_EQ(range["start"].text, "1000000");
  // Text, because a start may have more digits than a double keeps.
  EXPECT_EQ(range["start"].kind, JsonValue::STRING);
  // No --end was given, which the report shows as null and not as an empty string.
  EXPECT_EQ(range["end"].kind, JsonValue::NUL);
  EXPECT_EQ(range["count"].number, 5000);
  // From here to the rounds, all but the thread count are values the command line left unset, so
  // these lines pin the defaults too.
  EXPECT_TRUE(range["odd_only"].boolean);
  EXPECT_EQ(range["part"].number, 1);
  EXPECT_EQ(range["parts"].number, 1);
  EXPECT_EQ(run["threads"].number, 2);
  EXPECT_EQ(run["accuracy"].text, "low");
  EXPECT_EQ(run["rounds"].number, 4);
  EXPECT_EQ(run["kernel_family"].text, run["machine"]["search_kernels"].text);
  // Without this check the comparison above would also hold for two empty names.
  EXPECT_FALSE(run["kernel_family"].text.empty());
  EXPECT_EQ(run["output"]["mode"].text, "none");
  EXPECT_EQ(run["output"]["file"].kind, JsonValue::NUL);
  // The counts as the text report has them, and as GMP finds them.
  EXPECT_EQ(run["calculations"].text, "5000");
  EXPECT_EQ(run["primes"].text, std::to_string(primes));
  // The "\n" after the number keeps a count such as 75 from matching the beginning of 753.
  EXPECT_NE(err.Text().find("素数の数 : " + std::to_string(primes) + "\n"), std::string::npos);
  EXPECT_EQ(run["resume"].kind, JsonValue::NUL);
  // Times differ from run to run, so only their type and sign can be checked.
  for (const char* seconds : {"elapsed_seconds", "cpu_user_seconds", "cpu_system_seconds"}) {
    EXPECT_EQ(run[seconds].kind, JsonValue::NUMBER) << seconds;
    EXPECT_GE(run[seconds].number, 0) << seconds;
  }
  const JsonValue& rate = run["candidates_per_second"];
  // Null passes as well as a positive rate, so the result does not hang on how long this short run
  // took.
  EXPECT_TRUE(rate.kind == JsonValue::NUL || rate.number > 0);
  for (const char* flag : {"interrupted", "aborted", "write_failed", "overflow"}) {
    // The type is checked beside the value, so that a null cannot pass for false.
    EXPECT_EQ(run[flag].kind, JsonValue::BOOLEAN) << flag;
    EXPECT_FALSE(run[flag].boolean) << flag;
  }
  EXPECT_EQ(run["exit_status"].number, 0);
  EXPECT_EQ(run["machine"]["host_name"].kind, JsonValue::STRING);
  EXPECT_EQ(run["build"]["compiler"].kind, JsonValue::STRING);
}

// Counts past 2^32 (and past a double's 2^53) stay exact: the interrupted
// run's share is added in decimal.
TEST(SearchReportTest, CountsAreExactPastThirtyTwoAndFiftyThreeBits) {
  // No search runs here: the outcome is filled in by hand, as counts of this size would take far
  // too long to reach.
  SearchOptions options;
  EarlierShare earlier;
  earlier.resumedAfter = "9007199254740881";
  earlier.calculations = "9007199254740993";  // 2^53 + 1
  earlier.primes = 4294967296;                // 2^32
  SearchOutcome outcome;
  outcome.calculations = 5000000000;
  outcome.primes = 7;
  JsonValue run;
  ASSERT_TRUE(ReadJson(FormatSearchReportJson(options, earlier, outcome, DescribeMachine(),
                                              DescribeBuild()),
                       &run));
  // 9007199254740993 + 5000000000. A double would round the first term to ...992, so the final 3
  // shows that no digit was lost.
  EXPECT_EQ(run["calculations"].text, "9007204254740993");
  // 4294967296 + 7; a 32-bit sum would wrap to 7.
  EXPECT_EQ(run["primes"].text, "4294967303");
  const JsonValue& resume = run["resume"];
  EXPECT_EQ(resume["after"].text, "9007199254740881");
  EXPECT_EQ(resume["earlier_calculations"].text, "9007199254740993");
  EXPECT_EQ(resume["earlier_primes"].text, "4294967296");
  // Counters past 64 bits are not given at all rather than wrong.
  outcome.countsFit = false;
  ASSERT_TRUE(ReadJson(FormatSearchReportJson(options, earlier, outcome, DescribeMachine(),
                                              DescribeBuild()),
                       &run));
  // Null although the earlier share is still known: that share alone would pass for a total that
  // is too small.
  EXPECT_EQ(run["calculations"].kind, JsonValue::NUL);
  EXPECT_EQ(run["primes"].kind, JsonValue::NUL);
}

TEST(SearchReportTest, AResumedRunCountsTheWholeRun) {
  const ReportFile report;
  const ScratchFile appended("zentrovar-resume-report");
  const std::string& name = appended.Path();
  ASSERT_TRUE(appended.Write("2\r\n3\r\n5\r\n"));
  CommandLine line = ParseCommandLine({"search", "--count=1000", "--threads=2", "--append", name,
                                       "--resume", "--report", report.Path()});
  ASSERT_EQ(line.error, "");
  CapturedStream out, err;
  EXPECT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
  const JsonValue run = report.Read();
  EXPECT_EQ(run["resume"]["after"].text, "5");
  EXPECT_EQ(run["resume"]["earlier_primes"].number, 3);
  EXPECT_EQ(run["calculations"].text, "1000");
  EXPECT_EQ(run["primes"].text, std::to_string(LineCount(OraclePrimes("2", "", 1000, 1, "\n"))));
  EXPECT_EQ(run["output"]["mode"].text, "append");
  EXPECT_EQ(run["output"]["file"].text, name);
}

// Off a terminal too, one JSON object a second; Ctrl-C then ends the run
// with a report that says so. From 2^64 on, where each candidate takes a
// test (below it the count of 2^31 candidates is over in a fraction of a
// second).
TEST(SearchReportTest, JsonProgressAndAnInterruptedReport) {
  const ReportFile report;
  ChildProcess child({"search", "--start=18446744073709551617", "--count=2147483647", "--threads=2", "--none",
                      "--progress=json", "--report", report.Path()});
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForStderrLine("{\"elapsed_seconds\":"));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Finish(), 130);
  std::istringstream lines(child.Stderr());
  double lastCalculations = -1;
  int progressLines = 0;
  for (std::string text; std::getline(lines, text);) {
    if (text.rfind("{", 0) != 0) continue;
    JsonValue progress;
    ASSERT_TRUE(ReadJson(text, &progress)) << text;
    ++progressLines;
    EXPECT_GT(progress["elapsed_seconds"].number, 0.5);
    // Never backwards; a second in which a loaded machine (or a sanitizer)
    // finished no piece may repeat the count.
    EXPECT_GE(progress["calculations"].number, lastCalculations);
    lastCalculations = progress["calculations"].number;
    EXPECT_EQ(progress["primes"].kind, JsonValue::NUMBER);
    EXPECT_EQ(progress["candidates_per_second"].kind, JsonValue::NUMBER);
    ASSERT_EQ(progress["fraction_done"].kind, JsonValue::NUMBER);
    EXPECT_LT(progress["fraction_done"].number, 1);
  }
  EXPECT_GE(progressLines, 1);
  const JsonValue run = report.Read();
  EXPECT_TRUE(run["interrupted"].boolean);
  EXPECT_TRUE(run["aborted"].boolean);
  EXPECT_EQ(run["exit_status"].number, 130);
  EXPECT_GE(run["calculations"].number, lastCalculations);
}

}  // namespace
