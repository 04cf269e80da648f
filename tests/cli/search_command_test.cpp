// The search command inside the test process: the primes on each output
// choice, the report on the error stream, and failures of the output file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/search_command.h"
#include "engine/job_limits.h"
#include "tests/cli/command_streams.h"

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
  // Nothing after the time: no abort and no overflow line.
  EXPECT_EQ(report.size(), Report(10, 5).size() + std::string("00:00:00\n").size()) << report;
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
  // The window drops a text it cannot write and goes on; so does the
  // search here, but its exit status tells the script.
  options.outputMode = OUTPUT_FILE_NEW;
  options.file = "/dev/full";
  EXPECT_EQ(Run(), EXIT_STATUS_FAILED);
  const std::string report = err.Text();
  EXPECT_EQ(report.rfind(Report(10, 5), 0), 0u) << report;
  EXPECT_NE(report.find("/dev/full: 書き込みに失敗しました"), std::string::npos) << report;
}

}  // namespace
