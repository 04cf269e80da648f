// The built program as a script sees it: exit statuses, what goes to which
// stream, and Ctrl-C.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/random_moments.h"
#include "tests/cli/signal_state.h"
#include "tests/common/prime_lines.h"

namespace {

// The first count primes, one per line, by trial division.
std::string FirstPrimes(uint32_t count) {
  std::string text;
  uint32_t found = 0;
  for (uint32_t n = 2; found < count; ++n) {
    bool prime = true;
    for (uint32_t d = 2; d * d <= n && prime; ++d) prime = n % d != 0;
    if (prime) {
      text += std::to_string(n) + "\n";
      ++found;
    }
  }
  return text;
}

const char* const USAGE_HINT = "詳しくは 'zentrovar-cli --help' を実行してください。\n";

TEST(ProgramTest, BadValuesExitWithTwoAndThePagesMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  } const cases[] = {
      {{"search", "--count", "0"},
       "zentrovar-cli: --count: 1 から 2147483647 までの整数を入力してください。\n"},
      {{"search", "--threads", ""}, "zentrovar-cli: --threads: 正の整数を入力してください。\n"},
      {{"search", "--start", std::string(309, '1')},
       "zentrovar-cli: --start: 308 文字以内で入力してください。\n"},
      {{"bench", "--tests", "1025"},
       "zentrovar-cli: --tests: 0 から 1024 までの整数を入力してください。\n"},
      {{"bench", "--mode", "tc", "--target=3601"},
       "zentrovar-cli: --target: 1 から 3600 までの整数を入力してください。\n"},
      {{}, "zentrovar-cli: コマンドを指定してください\n"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunCli(c.args);
    EXPECT_EQ(run.status, 2) << c.firstLine;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.firstLine, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(USAGE_HINT), std::string::npos) << run.err;
  }
}

// The columns a terminal gives text: two for the wide characters of the
// help (kana, kanji and the full-width punctuation), one for the rest.
std::size_t DisplayColumns(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || code >= 0x20000;
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

TEST(ProgramTest, HelpAndVersion) {
  const RunResult help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--start", "--count", "--odd-only", "--no-odd-only", "--threads",
                             "--accuracy", "--display", "--none", "--output", "--append",
                             "--report", "--progress", "--mode", "--target", "--tests", "--bits",
                             "--sync", "--json", "--csv", "isprime", "next, prev", "--help",
                             "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // Every line fits a terminal of 80 columns.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(DisplayColumns(line), 80u) << line;
  }
  EXPECT_EQ(DisplayColumns("スレッド数 (1-100)"), 18u);  // the measure itself
  // As the GNU tools have it: the program and version, then copyright and
  // licence.
  const RunResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zentrovar-cli (Zentrovar) ") + ZENTROVAR_TEST_VERSION +
                             "\nCopyright (C) 2026 Quillmar\n"
                             "License: proprietary. All rights reserved.\n");
}

// A failed write of --help or --version is said on stderr, with exit 1.
TEST(ProgramTest, HelpToAFullDeviceFails) {
  for (const char* option : {"--help", "--version"}) {
    ChildProcess child("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", ZENTROVAR_CLI_PATH,
                                   option});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Finish(), 1) << option;
    EXPECT_EQ(child.Stderr(), "zentrovar-cli: 標準出力: 書き込みに失敗しました (" +
                                  std::string(std::strerror(ENOSPC)) + ")\n")
        << option;
  }
}

// A bad ZENTROVAR_KERNEL is said where the environment's family would run,
// and not where --kernel names the family that does.
TEST(ProgramTest, TheEnvironmentsKernelIsSaidOnlyWhereItWouldRun) {
  struct Case {
    std::vector<std::string> args;
    bool warned;
  } const cases[] = {
      {{"search", "--count", "10", "--none", "--threads", "1"}, true},
      {{"search", "--count", "10", "--none", "--threads", "1", "--kernel=portable"}, false},
      {{"bench", "--mode", "ct", "--target", "20", "--tests", "1", "--threads", "1", "--kernel=portable"},
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"ZENTROVAR_KERNEL=bogus", ZENTROVAR_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess child("/usr/bin/env", args);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Finish(), 0) << c.args.back();
    EXPECT_EQ(child.Stderr().find("ZENTROVAR_KERNEL=bogus") != std::string::npos, c.warned)
        << c.args.back() << ": " << child.Stderr();
  }
}

TEST(ProgramTest, SearchToStandardOutputHoldsNothingButPrimes) {
  const RunResult run = RunCli({"search", "--count", "10", "--no-odd-only", "--threads", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "2\n3\n5\n7\n11\n");
  EXPECT_EQ(run.err.rfind("計算回数 : 10\n素数の数 : 5\n経過時間 : 00:00:", 0), 0u) << run.err;
}

TEST(ProgramTest, SearchToFileWritesCrLfLines) {
  const ScratchFile output("zentrovar-cli-program");
  ASSERT_FALSE(output.Path().empty());
  const RunResult run = RunCli({"search", "--count", "10", "--no-odd-only", "--threads", "1",
                                "--output", output.Path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile(output.Path()), "2\r\n3\r\n5\r\n7\r\n11\r\n");
}

// The log ends in the abort line, with no score.
void ExpectAbortedLog(const std::string& log) {
  EXPECT_EQ(log.find("スコア: "), std::string::npos) << log;
  const std::string abortLine = "中止しました。\n";
  ASSERT_GE(log.size(), abortLine.size());
  EXPECT_EQ(log.substr(log.size() - abortLine.size()), abortLine) << log;
}

TEST(ProgramTest, CtrlCDuringABenchmarkLogsTheAbortLineAndExits130) {
  // Short tests without a limit on their number: once the first result
  // line is out, the run is under way and only the interrupt ends it.
  ChildProcess child({"bench", "--mode", "ct", "--target", "2000", "--tests", "0",
                      "--threads", "2"});
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForStdoutLine("計算回数: 2000 回"));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Finish(), 130);
  const std::string& log = child.Stdout();
  EXPECT_EQ(log.rfind("テスト: CT2000-B256-T2\n計算回数: 2000 回", 0), 0u) << log;
  ExpectAbortedLog(log);
  // The test that the interrupt cut short is logged before the abort line.
  const std::string::size_type lastResult = log.rfind("計算回数: ");
  ASSERT_NE(lastResult, std::string::npos);
  EXPECT_LT(lastResult, log.rfind("中止しました。"));
}

TEST(ProgramTest, CtrlCRightAfterTheHeaderStillAborts) {
  // The interrupt may come before the first test has started: none runs, or
  // the first one ends at once; either way the run ends aborted.
  ChildProcess child({"bench", "--mode", "ct", "--target", "2147483647", "--tests", "0",
                      "--threads", "2"});
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForStdoutLine("テスト: CT2147483647-B256-T2"));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Finish(), 130);
  ExpectAbortedLog(child.Stdout());
}

TEST(ProgramTest, CtrlCDuringASearchEndsItWithTheAbortLine) {
  ChildProcess child({"search", "--count", "2147483647", "--threads", "2"});
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForStdoutLine("2"));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Finish(), 130);
  // However soon the abort came, what was printed is the primes from 2 on,
  // each whole and none missing.
  const std::string& primes = child.Stdout();
  uint32_t lines = 0;
  for (char c : primes) lines += c == '\n';
  EXPECT_GE(lines, 1u);
  EXPECT_EQ(primes, FirstPrimes(lines));
  const std::string& report = child.Stderr();
  EXPECT_EQ(report.rfind("計算回数 : ", 0), 0u) << report;
  const std::string abortLine = "中止しました。\n";
  ASSERT_GE(report.size(), abortLine.size());
  EXPECT_EQ(report.substr(report.size() - abortLine.size()), abortLine) << report;
}

struct SignalCase {
  int signal;
  int status;
};

// SIGTERM and SIGHUP end a search as Ctrl-C does: the primes printed are
// whole and without a gap, the report counts exactly them and ends in the
// abort line, and the status is 128 + the signal.
TEST(ProgramTest, TerminateAndHangUpEndASearchAsCtrlCDoes) {
  const SignalCase cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const SignalCase& c : cases) {
    ChildProcess child({"search", "--count", "2147483647", "--threads", "2"});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForStdoutLine("2"));
    child.Signal(c.signal);
    EXPECT_EQ(child.Finish(), c.status) << c.signal;
    uint32_t lines = 0;
    EXPECT_TRUE(IsPrimeListPrefix(child.Stdout(), "\n", &lines)) << c.signal;
    const std::string& report = child.Stderr();
    EXPECT_EQ(ReportValue(report, "素数の数 : "), lines) << report;
    const std::string abortLine = "中止しました。\n";
    ASSERT_GE(report.size(), abortLine.size());
    EXPECT_EQ(report.substr(report.size() - abortLine.size()), abortLine) << report;
  }
}

// Once the program has taken a signal, the same signal again ends it at once
// by its default action, also when the first one's abort cannot finish: here
// the primes have filled the pipe that the test does not read.
TEST(ProgramTest, TheSameSignalAgainEndsTheProgramAtOnce) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    ChildProcess child({"search", "--count", "2147483647", "--threads", "2"});
    ASSERT_TRUE(child.Started());
    const pid_t pid = child.Pid();
    // Taken over by the program (every thread blocks it), and its output
    // stalled on the full pipe.
    ASSERT_TRUE(WaitUntil(
        [&] { return !SignalWouldEndProcess(pid, signal) && WaitsToWriteToAPipe(pid); }));
    child.Signal(signal);
    ASSERT_TRUE(WaitUntil([&] { return SignalWouldEndProcess(pid, signal); }));
    child.Signal(signal);
    int status = 0;
    ASSERT_TRUE(child.FinishWithin(kSignalledEndBound, &status));
    EXPECT_TRUE(WIFSIGNALED(child.WaitStatus())) << "status " << status;
    EXPECT_EQ(WTERMSIG(child.WaitStatus()), signal);
  }
}

// A signal that the caller ignores, as nohup ignores SIGHUP, stays ignored:
// sent while the search runs (its output stalled on the full pipe until the
// test reads), it changes nothing, and the search ends as it would have.
TEST(ProgramTest, ASignalTheCallerIgnoresStaysIgnored) {
  const std::string all = FirstPrimes(25997);  // the primes below 300000
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    ChildProcess child({"search", "--count", "300000", "--no-odd-only", "--threads", "2"},
                       std::vector<int>{signal});
    ASSERT_TRUE(child.Started());
    const pid_t pid = child.Pid();
    const int taken = signal == SIGTERM ? SIGHUP : SIGTERM;
    ASSERT_TRUE(WaitUntil(
        [&] { return !SignalWouldEndProcess(pid, taken) && WaitsToWriteToAPipe(pid); }));
    child.Signal(signal);
    EXPECT_EQ(child.Finish(), 0) << child.Stderr();
    EXPECT_EQ(child.Stdout(), all);
    EXPECT_EQ(child.Stderr().find("中止しました。"), std::string::npos) << child.Stderr();
  }
}

// Killed at random moments, a search to a file leaves whole lines: after
// SIGTERM only whole lines, and every prime that the report counts; after
// SIGKILL whole lines and at most the beginning of the next prime's line
// (the kernel ends a write between pages for a fatal signal), which a
// resumed run removes (SearchResumeTest). The moments are drawn, not waited
// for.
TEST(ProgramTest, KilledAtAnyMomentTheFileHoldsWholeLines) {
  RandomMoments moments("zentrovar-kill-test");
  const std::string& path = moments.file.Path();
  ASSERT_FALSE(path.empty());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int run = 0; run < 32 && std::chrono::steady_clock::now() < deadline; ++run) {
    const bool terminate = run % 2 == 1;
    // Emptied first: a signal before the program opens the file would leave
    // the last run's lines, cut by its SIGKILL, for this run's check.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    ChildProcess child({"search", "--count", "2147483647", "--threads", "2", "--output", path});
    ASSERT_TRUE(child.Started());
    // From before the program has opened the file to well into the search.
    const unsigned delayUs = moments.draw() % 60000;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    child.Signal(terminate ? SIGTERM : SIGKILL);
    int status = 0;
    if (!child.FinishWithin(kSignalledEndBound, &status)) {
      // A lost signal fails here, with what repeats it, instead of holding
      // the run until the search's natural end.
      ADD_FAILURE() << "run " << run << ": still running " << kSignalledEndBound.count()
                    << " ms after " << (terminate ? "SIGTERM" : "SIGKILL") << " sent " << delayUs
                    << " us after the start (seed " << moments.seed << ")";
      child.Kill();
      continue;
    }
    const std::string text = ReadWholeFile(path);
    std::string whole = text;
    if (!terminate) {
      EXPECT_TRUE(SplitAtCutLine(text, "\r\n", &whole)) << "run " << run;
    }
    uint32_t lines = 0;
    EXPECT_TRUE(IsPrimeListPrefix(whole, "\r\n", &lines)) << "run " << run;
    if (terminate) {
      // A signal before the program takes it ends it by its default action.
      EXPECT_EQ(status, 143) << "run " << run;
      if (child.Stderr().find("中止しました。\n") != std::string::npos) {
        EXPECT_EQ(ReportValue(child.Stderr(), "素数の数 : "), lines) << child.Stderr();
      }
    } else {
      EXPECT_EQ(status, 128 + SIGKILL) << "run " << run;
    }
  }
}

// With SIGPIPE ignored, as a parent may pass it on, a reader that is gone
// makes the first write fail: the job ends at once as by Abort and says
// what failed, instead of running on to its count (or, with no test count,
// for ever).
TEST(ProgramTest, StandardOutputThatIsGoneEndsTheJob) {
  struct GoneCase {
    std::vector<std::string> args;
    std::string message;
    bool abortLine;  // the search reports its end on standard error
  };
  const GoneCase cases[] = {
      {{"search", "--count", "2147483647", "--threads", "2"},
       "標準出力: 書き込みに失敗しました (" + std::string(std::strerror(EPIPE)) + ")",
       true},
      {{"bench", "--mode", "ct", "--target", "2000", "--tests", "0", "--threads", "2"},
       "標準出力: 書き込みに失敗しました (" + std::string(std::strerror(EPIPE)) + ")",
       false},
  };
  for (const GoneCase& c : cases) {
    ChildProcess child(c.args, /*ignorePipeSignal=*/true);
    ASSERT_TRUE(child.Started());
    child.CloseStdout();
    EXPECT_EQ(child.Finish(), 1) << c.args[0];
    const std::string& report = child.Stderr();
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    if (c.abortLine) {
      EXPECT_NE(report.find("中止しました。\n"), std::string::npos) << report;
    }
  }
}

}  // namespace
