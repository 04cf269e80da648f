// SIGINT, SIGTERM and SIGHUP at random moments of a start, most in its first
// milliseconds: before the program takes the signals, while it starts the
// job and its workers, and once the job runs. Each run is the real program,
// a search that writes primes densely to a file or a pipe, or a benchmark of
// short tests; whenever the signal comes, the program ends as documented.
// Neither run ends by itself, so a lost signal shows as a run that outlives
// a generous bound; how quickly the program ends is a matter of speed, not
// of this test (the summary prints the slowest end).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/random_moments.h"
#include "tests/common/prime_lines.h"

namespace {

enum RaceOutput { PRIMES_TO_FILE, PRIMES_TO_PIPE, BENCH_LOG };

struct RaceCase {
  const char* what;
  RaceOutput output;
};

const RaceCase kCases[] = {
    {"search --output", PRIMES_TO_FILE},
    {"search to a pipe", PRIMES_TO_PIPE},
    {"bench", BENCH_LOG},
};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// How long a search of one candidate takes in this build, from the start to
// the end: the program's start, the job's Start (in a sanitizer build most
// of it: the engine's tables, which an abort does not cut short) and its end.
// The longer of two runs, as the machine's load varies. It places the latest
// signals, never bounds an end.
std::chrono::milliseconds WholeShortRun() {
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = RunCli({"search", "--count", "1", "--threads", "2", "--none"});
    EXPECT_EQ(run.status, 0) << run.err;
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  return std::chrono::ceil<std::chrono::milliseconds>(longest);
}

// The signal's moment after the start: half in the first 5 ms, where the
// program starts and takes over the signals, three in ten up to 50 ms, where
// it starts the job, and the rest in the first 50 ms after the job's Start
// (shortRun), where the output begins.
std::chrono::microseconds DrawDelay(std::mt19937* draw, std::chrono::milliseconds shortRun) {
  const unsigned band = (*draw)() % 10;
  if (band < 5) return std::chrono::microseconds((*draw)() % 5000);
  if (band < 8) return std::chrono::microseconds(5000 + (*draw)() % 45000);
  return shortRun + std::chrono::microseconds((*draw)() % 50000);
}

std::vector<std::string> ArgsFor(RaceOutput output, const std::string& path) {
  switch (output) {
    case PRIMES_TO_FILE:
      return {"search", "--count", "2147483647", "--threads", "2", "--output", path};
    case PRIMES_TO_PIPE:
      return {"search", "--count", "2147483647", "--threads", "2"};
    case BENCH_LOG:
      break;
  }
  // Short tests without end: the signal falls in a test, between two or
  // before the first.
  return {"bench", "--mode", "ct", "--target", "2000", "--tests", "0", "--threads", "2"};
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// How the runs ended, for the summary.
struct RaceTally {
  int beforeTaken = 0;    // ended by the signal itself, nothing written
  int abortedEarly = 0;   // aborted before any output
  int abortedLater = 0;   // aborted with output written
};

// One run's end: 128 + the signal after the abort line, with whole lines of
// primes that the report counts (or the log of the finished tests); or, for a
// signal that came before the program took it, the signal's own default
// action with nothing written at all.
void ExpectDocumentedEnd(const RaceCase& c, ChildProcess* child, int signal,
                         const std::string& path, RaceTally* tally) {
  const int wait = child->WaitStatus();
  const std::string primes = c.output == PRIMES_TO_FILE ? ReadWholeFile(path) : child->Stdout();
  if (WIFSIGNALED(wait)) {
    EXPECT_EQ(WTERMSIG(wait), signal);
    // The program takes the signals before it writes anything.
    EXPECT_EQ(primes, "");
    EXPECT_EQ(child->Stdout(), "");
    EXPECT_EQ(child->Stderr(), "");
    ++tally->beforeTaken;
    return;
  }
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 128 + signal) << child->Stderr();
  const std::string abortLine = "中止しました。\n";
  if (c.output == BENCH_LOG) {
    const std::string& log = child->Stdout();
    EXPECT_EQ(log.rfind("テスト: CT2000-B256-T2\n", 0), 0u) << log;
    EXPECT_TRUE(EndsWith(log, abortLine)) << log;
    EXPECT_EQ(log.find("スコア: "), std::string::npos) << log;
    ++(log.find("計算回数: ") == std::string::npos ? tally->abortedEarly : tally->abortedLater);
    return;
  }
  uint32_t lines = 0;
  EXPECT_TRUE(IsPrimeListPrefix(primes, c.output == PRIMES_TO_FILE ? "\r\n" : "\n", &lines));
  const std::string& report = child->Stderr();
  EXPECT_TRUE(EndsWith(report, abortLine)) << report;
  EXPECT_EQ(ReportValue(report, "素数の数 : "), lines) << report;
  ++(lines == 0 ? tally->abortedEarly : tally->abortedLater);
}

TEST(SignalRaceTest, EverySignalEndsTheProgramAsDocumented) {
  RandomMoments moments("zentrovar-signal-race");
  const std::string& path = moments.file.Path();
  ASSERT_FALSE(path.empty());

  const std::chrono::milliseconds shortRun = WholeShortRun();
  // A bound for a lost signal, not a speed: a program that takes its signal
  // ends in well under a second, one that lost it never does (the bench
  // runs tests without end; the searches, of 2^31 - 1 candidates, would end
  // with status 0, which the checks below tell from an interrupt). Minutes of
  // margin over any loaded machine's slowest end.
  constexpr std::chrono::seconds kLostSignalBound{60};
  constexpr int kRuns = 90;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  RaceTally tally;
  std::chrono::steady_clock::duration slowestEnd{};
  int runs = 0;
  for (; runs < kRuns && std::chrono::steady_clock::now() < deadline; ++runs) {
    const RaceCase& c = kCases[runs % 3];
    const int signal = kSignals[moments.draw() % 3];
    const std::chrono::microseconds delay = DrawDelay(&moments.draw, shortRun);
    SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(runs) + ", signal " +
                 std::to_string(signal) + " after " + std::to_string(delay.count()) + " us");
    // Nothing of an earlier run may pass for this one's output.
    unlink(path.c_str());
    ChildProcess child(ArgsFor(c.output, path));
    ASSERT_TRUE(child.Started());
    std::this_thread::sleep_for(delay);
    child.Signal(signal);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    if (!child.FinishWithin(kLostSignalBound, &status)) {
      ADD_FAILURE() << "still running " << kLostSignalBound.count()
                    << " s after the signal: the signal was lost; killed";
      child.Kill();
      continue;
    }
    slowestEnd = std::max(slowestEnd, std::chrono::steady_clock::now() - signalled);
    ExpectDocumentedEnd(c, &child, signal, path, &tally);
  }
  // Where the signals fell; seen with --gtest_print_time or ctest -V.
  std::printf("%d runs (a short run %lld ms): %d ended by the signal before it was taken, "
              "%d aborted before any output, %d aborted with output; the slowest end %lld ms "
              "after its signal\n",
              runs, static_cast<long long>(shortRun.count()), tally.beforeTaken,
              tally.abortedEarly, tally.abortedLater,
              static_cast<long long>(
                  std::chrono::ceil<std::chrono::milliseconds>(slowestEnd).count()));
}

}  // namespace
