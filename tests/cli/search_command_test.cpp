// The search command inside the test process: the primes on each output
// choice, the report on the error stream, and failures of the output file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/search_command.h"
#include "console/candidate_range.h"
#include "console/exit_status.h"
#include "jobs/job_limits.h"
#include "output/line_file.h"
#include "output/line_text.h"
#include "platform/core/thread.h"
#include "tests/cli/command_streams.h"
#include "tests/common/prime_lines.h"

namespace {

class SearchCommandTest : public ::testing::Test {
 protected:
  SearchCommandTest() {
    options.start = "2";
    options.count = 10;
    options.oddOnly = 0;
    options.threads = 1;
  }
  ~SearchCommandTest() override {
    if (!path.empty()) unlink(path.c_str());
  }

  int Run() { return RunSearchCommand(options, out.File(), err.File()); }

  // A fresh file name in the temporary folder.
  std::string TempPath() {
    char name[] = "/tmp/zentrovar-cli-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    return path;
  }

  SearchOptions options;
  CapturedStream out;
  CapturedStream err;
  std::string path;
};

// The counts and the time as the page's progress fields show them.
std::string Report(uint32_t calculations, uint32_t primes) {
  return "計算回数 : " + std::to_string(calculations) + "\n素数の数 : " +
         std::to_string(primes) + "\n経過時間 : ";
}

TEST_F(SearchCommandTest, DisplayWritesEveryPrimeToStandardOutput) {
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(out.Text(), "2\n3\n5\n7\n11\n");
  const std::string report = err.Text();
  EXPECT_EQ(report.rfind(Report(10, 5), 0), 0u) << report;
  // Nothing after the time (in both forms): no abort and no overflow line.
  EXPECT_TRUE(std::regex_match(report.substr(Report(10, 5).size()),
                               std::regex("\\d\\d:\\d\\d:\\d\\d \\(\\d+\\.\\d{3} 秒\\)\n")))
      << report;
}

TEST_F(SearchCommandTest, NewFileGetsOneLinePerPrimeWithCrLf) {
  options.outputMode = OUTPUT_FILE_NEW;
  options.file = TempPath();
  {
    std::FILE* old = std::fopen(path.c_str(), "wb");
    std::fputs("old content that must go\r\n", old);
    std::fclose(old);
  }
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(ReadWholeFile(path), "2\r\n3\r\n5\r\n7\r\n11\r\n");
  EXPECT_EQ(out.Text(), "");  // standard output holds nothing but primes: here none
  EXPECT_EQ(err.Text().rfind(Report(10, 5), 0), 0u);
}

TEST_F(SearchCommandTest, AppendKeepsTheFileAndAddsAfterItsEnd) {
  options.outputMode = OUTPUT_FILE_APPEND;
  options.file = TempPath();
  options.count = 4;  // 2, 3, 4, 5
  ASSERT_EQ(Run(), EXIT_STATUS_OK);
  options.start = "11";
  options.count = 3;  // 11, 12, 13
  ASSERT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(ReadWholeFile(path), "2\r\n3\r\n5\r\n11\r\n13\r\n");
}

TEST_F(SearchCommandTest, NoneOnlyCounts) {
  options.outputMode = OUTPUT_NONE;
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text().rfind(Report(10, 5), 0), 0u);
}

TEST_F(SearchCommandTest, OddOnlyFromTwoStillDeliversTwo) {
  options.oddOnly = 1;  // 2, 3, 5, 7, 9, ..., 19
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(out.Text(), "2\n3\n5\n7\n11\n13\n17\n19\n");
  EXPECT_EQ(err.Text().rfind(Report(10, 8), 0), 0u);
}

TEST_F(SearchCommandTest, LongestStartValueIsSearched) {
  // 308 nines, just below 2^1024: every digit reaches the engine.
  options.start = std::string(308, '9');
  options.count = 3;
  options.outputMode = OUTPUT_NONE;
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(err.Text().find("計算回数 : 3\n"), 0u) << err.Text();
}

bool IsPrimeByTrialDivision(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The first primes from 2 on, by trial division.
std::string PrimesUpTo(uint32_t count) {
  std::string text;
  uint32_t found = 0;
  for (uint32_t n = 2; found < count; ++n) {
    if (IsPrimeByTrialDivision(n)) {
      text += std::to_string(n) + "\n";
      ++found;
    }
  }
  return text;
}

TEST_F(SearchCommandTest, ManyThreadsStillDeliverEveryPrimeInOrder) {
  // Bursts of primes from 7 workers: each batch drained from the queue must
  // come out whole and in order, and the report must count what came out.
  options.count = 20000;
  options.threads = 7;
  EXPECT_EQ(Run(), EXIT_STATUS_OK);
  const std::string text = out.Text();
  // A composite may pass the four random-base rounds (703 = 19 x 37 does
  // now and then; from the start 2 no gcd pre-test stops it): it is let
  // through, but it too must stand in ascending order.
  std::string primes;
  uint32_t lines = 0;
  uint32_t previous = 0;
  std::string::size_type begin = 0;
  for (std::string::size_type end; (end = text.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    const std::string line = text.substr(begin, end - begin);
    const uint32_t n = static_cast<uint32_t>(std::stoul(line));
    EXPECT_GT(n, previous) << "line " << lines;
    previous = n;
    ++lines;
    if (IsPrimeByTrialDivision(n)) primes += line + "\n";
  }
  EXPECT_EQ(begin, text.size());  // every line ends in a line feed
  ASSERT_GT(lines, 2000u);
  uint32_t primeLines = 0;
  for (char c : primes) primeLines += c == '\n';
  EXPECT_LE(lines - primeLines, 2u);
  EXPECT_EQ(primes, PrimesUpTo(primeLines));
  EXPECT_EQ(err.Text().rfind(Report(20000, lines), 0), 0u) << err.Text();
}

TEST_F(SearchCommandTest, FileThatCannotBeOpenedStartsNothing) {
  options.outputMode = OUTPUT_FILE_NEW;
  options.file = "/nonexistent-folder/primes.txt";
  EXPECT_EQ(Run(), EXIT_STATUS_FAILED);
  EXPECT_NE(err.Text().find("/nonexistent-folder/primes.txt: ファイルを開けませんでした。"),
            std::string::npos)
      << err.Text();
  EXPECT_EQ(err.Text().find("計算回数"), std::string::npos);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(SearchCommandTest, FailedWritesAreNotReportedAsSuccess) {
  // A device that is always full: nothing is written, the search ends as
  // by Abort and the exit status tells the script.
  options.outputMode = OUTPUT_FILE_NEW;
  options.file = "/dev/full";
  EXPECT_EQ(Run(), EXIT_STATUS_FAILED);
  const std::string report = err.Text();
  EXPECT_EQ(report.rfind("計算回数 : ", 0), 0u) << report;
  EXPECT_NE(report.find("/dev/full: 書き込みに失敗しました"), std::string::npos) << report;
}

struct CountCase {
  const char* end;
  int oddOnly;
  uint32_t threads;
  uint32_t calculations;
  uint32_t primes;
};

class SearchCountTest : public SearchCommandTest,
                        public ::testing::WithParamInterface<CountCase> {};

// Whole ranges that are only counted, against the known prime counts: the
// count of a run without output is summed apart from the delivery, per
// segment and per thread, and must still reach every prime of the range.
TEST_P(SearchCountTest, NoneCountsEveryPrimeOfTheRange) {
  const CountCase& c = GetParam();
#if defined(__SANITIZE_THREAD__)
  if (c.calculations > 100000000) {
    GTEST_SKIP() << "10^9 takes seconds under ThreadSanitizer; its threads run in the smaller "
                    "cases, and the count runs under AddressSanitizer";
  }
#endif
  options.end = c.end;
  options.oddOnly = c.oddOnly;
  options.threads = c.threads;
  options.outputMode = OUTPUT_NONE;
  ASSERT_EQ(Run(), EXIT_STATUS_OK);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text().rfind(Report(c.calculations, c.primes), 0), 0u) << err.Text();
}

INSTANTIATE_TEST_SUITE_P(
    KnownCounts, SearchCountTest,
    ::testing::Values(CountCase{"10000", 0, 1, 9998, 1229},
                      CountCase{"10000000", 1, 3, 5000000, 664579},
                      // pi(10^9), as "search --end 1000000000 --none --threads 2" gives it
                      CountCase{"1000000000", 1, 2, 500000000, 50847534},
                      CountCase{"1000000000", 0, 2, 999999998, 50847534}));

struct WriteFaultCase {
  int outputMode;
  int writesBeforeFault;  // whole batches written before a short one
};

class SearchWriteFaultTest : public SearchCommandTest,
                             public ::testing::WithParamInterface<WriteFaultCase> {
 protected:
  void TearDown() override { FailLineWritesAfter(-1); }
};

// The disk runs full in the middle of a batch: what was taken of it is cut
// off again, so the output holds whole lines, the primes from 2 on without a
// gap; the search ends at once as by Abort, says what failed, and reports
// what the output holds: its primes, and the candidates up to its last one.
TEST_P(SearchWriteFaultTest, OutputKeepsWholeLinesAndTheSearchEnds) {
  const WriteFaultCase& c = GetParam();
  const std::string kept = "earlier search\r\n";
  options.outputMode = c.outputMode;
  // Far more than runs before the abort: the batches grow when the writer
  // falls behind (a loaded machine), and a run that ended within three of
  // them would never meet the fault.
  options.count = 2000000000;
  options.threads = 2;
  const bool toFile = c.outputMode != OUTPUT_DISPLAY;
  if (toFile) {
    options.file = TempPath();
    std::FILE* old = std::fopen(path.c_str(), "wb");
    std::fputs(kept.c_str(), old);
    std::fclose(old);
  }
  FailLineWritesAfter(c.writesBeforeFault);
  EXPECT_EQ(Run(), EXIT_STATUS_FAILED);
  FailLineWritesAfter(-1);

  std::string text = toFile ? ReadWholeFile(path) : out.Text();
  if (c.outputMode == OUTPUT_FILE_APPEND) {
    ASSERT_EQ(text.rfind(kept, 0), 0u) << text.substr(0, 100);
    text.erase(0, kept.size());
  }
  uint32_t lines = 0;
  EXPECT_TRUE(IsPrimeListPrefix(text, toFile ? "\r\n" : "\n", &lines));
  EXPECT_GE(lines, static_cast<uint32_t>(c.writesBeforeFault));  // a batch holds a line or more
  const std::string report = err.Text();
  EXPECT_EQ(ReportValue(report, "素数の数 : "), lines) << report;
  const std::string last = LastLineOf(text);
  EXPECT_EQ(ReportValue(report, "計算回数 : "),
            last.empty() ? 0 : std::stoll(CandidatesBelow("2", AddDecimal(last, "1"), 0)))
      << report;
  EXPECT_NE(report.find("中止しました。\n"), std::string::npos) << report;
  const std::string what = toFile ? path : std::string("標準出力");
  EXPECT_NE(report.find(what + ": 書き込みに失敗しました (" + std::strerror(ENOSPC) + ")"),
            std::string::npos)
      << report;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SearchWriteFaultTest,
    ::testing::Values(WriteFaultCase{OUTPUT_FILE_NEW, 0}, WriteFaultCase{OUTPUT_FILE_NEW, 3},
                      WriteFaultCase{OUTPUT_FILE_APPEND, 0}, WriteFaultCase{OUTPUT_FILE_APPEND, 2},
                      WriteFaultCase{OUTPUT_DISPLAY, 1}));

struct StartFailureCase {
  uint32_t threads;
  int threadCreationsLeft;  // -1: every creation succeeds
  const char* message;
};

class SearchStartFailureTest : public SearchCommandTest,
                               public ::testing::WithParamInterface<StartFailureCase> {
 protected:
  void TearDown() override { FailThreadCreationAfter(-1); }
};

// A search whose engine cannot start is a failure, whatever the engine's
// error flag says (no thread asked for fails as no memory does, with the
// flag 0).
TEST_P(SearchStartFailureTest, ExitsOneWithTheMessage) {
  const StartFailureCase& c = GetParam();
  options.threads = c.threads;
  FailThreadCreationAfter(c.threadCreationsLeft);
  EXPECT_EQ(Run(), EXIT_STATUS_FAILED);
  FailThreadCreationAfter(-1);
  EXPECT_EQ(out.Text(), "");
  EXPECT_NE(err.Text().find(std::string("zentrovar-cli: ") + c.message + "\n"), std::string::npos)
      << err.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SearchStartFailureTest,
    ::testing::Values(StartFailureCase{0, -1, "ジョブを開始できませんでした。"},
                      // the job thread, then one worker of two
                      StartFailureCase{2, 2, "ワーカースレッドを開始できませんでした"}));

}  // namespace
