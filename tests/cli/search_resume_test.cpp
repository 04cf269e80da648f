// Resuming a search from its own output file: every point at which an
// interrupted run's file can end, resumed, gives the uninterrupted run's
// file; the files it must not touch are refused with their message.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/search_command.h"
#include "console/exit_status.h"
#include "jobs/job_limits.h"
#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/file_watch.h"
#include "tests/cli/non_regular_files.h"
#include "tests/cli/prime_oracle.h"
#include "tests/cli/signal_state.h"

namespace {

class ResumeTest : public ::testing::Test {
 protected:
  void WriteFile(const std::string& text) { ASSERT_TRUE(m_file.Write(text)); }

  SearchOptions Options(const std::string& start, const std::string& end, uint32_t count,
                        int oddOnly, uint32_t threads) {
    SearchOptions options;
    options.start = start;
    options.end = end;
    if (count != 0) {
      options.count = count;
      options.countGiven = true;
    }
    options.oddOnly = oddOnly;
    options.threads = threads;
    options.outputMode = OUTPUT_FILE_APPEND;
    options.file = path;
    options.resume = true;
    return options;
  }

  int Run(const SearchOptions& options) { return RunSearchCommand(options, out.File(), err.File()); }

  const ScratchFile m_file{"zentrovar-resume-test"};
  const std::string path = m_file.Path();
  CapturedStream out;
  CapturedStream err;
};

struct ResumeCase {
  std::string start;
  std::string end;
  uint32_t count;
  int oddOnly;
  uint32_t threads;
};

// The last line of whole lines ending in "\r\n", without its line end.
std::string LastLine(const std::string& lines) {
  const std::string body = lines.substr(0, lines.size() - 2);
  const std::string::size_type before = body.rfind('\n');
  return before == std::string::npos ? body : body.substr(before + 1);
}

// The end points of an interrupted run's file: nothing, a cut first line,
// whole lines, a line cut after its digits or before its "\n", all of it.
std::vector<std::size_t> CutPoints(const std::string& full) {
  const std::size_t third = full.find("\r\n", full.size() / 3) + 2;
  return {0, 1, 3, third, third + 2, full.size() / 2, full.size() - 1, full.size()};
}

TEST_F(ResumeTest, AResumedFileIsTheUninterruptedRunsFile) {
  const std::vector<ResumeCase> cases = {
      {"2", "4000", 0, 1, 1},
      {"2", "4000", 0, 0, 8},
      {"1000", "", 900, 1, 8},
      {"1000", "", 900, 0, 1},
      {PowerOfTwoPlus(127, 0), PowerOfTwoPlus(127, 1500), 0, 1, 8},
  };
  for (const ResumeCase& c : cases) {
    const std::string full = OraclePrimes(c.start, c.end, c.count, c.oddOnly, "\r\n");
    const std::string totals = "計算回数 : " +
                               std::to_string(c.count != 0 ? c.count : 0) + "\n";
    for (std::size_t cut : CutPoints(full)) {
      SCOPED_TRACE(c.start.substr(0, 10) + " " + std::to_string(c.count) + " odd " +
                   std::to_string(c.oddOnly) + " threads " + std::to_string(c.threads) +
                   " cut at " + std::to_string(cut));
      WriteFile(full.substr(0, cut));
      CapturedStream runErr;
      const int status = RunSearchCommand(Options(c.start, c.end, c.count, c.oddOnly, c.threads),
                                          out.File(), runErr.File());
      EXPECT_EQ(status, EXIT_STATUS_OK) << runErr.Text();
      EXPECT_EQ(ReadWholeFile(path), full);
      const std::string report = runErr.Text();
      // The whole run's primes, and with a count range its candidates.
      const std::size_t primes = std::count(full.begin(), full.end(), '\n');
      EXPECT_NE(report.find("素数の数 : " + std::to_string(primes) + "\n"), std::string::npos)
          << report;
      if (c.count != 0) {
        EXPECT_NE(report.find(totals), std::string::npos) << report;
      }
      const std::string kept = full.substr(0, cut);
      const std::string::size_type lastEnd = kept.rfind('\n');
      if (lastEnd != std::string::npos) {
        EXPECT_NE(report.find("再開位置 : " + LastLine(kept.substr(0, lastEnd + 1)) + " の次から\n"),
                  std::string::npos)
            << report;
      }
      const std::size_t cutBytes = lastEnd == std::string::npos ? cut : cut - lastEnd - 1;
      if (cutBytes != 0) {
        EXPECT_NE(report.find("(" + std::to_string(cutBytes) + " バイト) を削除しました"),
                  std::string::npos)
            << report;
      }
    }
  }
}

// A part of a range resumes within itself: its file is the part's alone.
TEST_F(ResumeTest, APartResumesWithinItsOwnRange) {
  const std::vector<SearchOptions> parts = [this] {
    SearchOptions ofEnd = Options("2", "4000", 0, 1, 4);
    ofEnd.part = 2;
    ofEnd.parts = 3;
    SearchOptions ofCount = Options("1000", "", 900, 0, 2);
    ofCount.part = 4;
    ofCount.parts = 4;
    return std::vector<SearchOptions>{ofEnd, ofCount};
  }();
  for (const SearchOptions& options : parts) {
    SCOPED_TRACE(options.start);
    SearchOptions fresh = options;
    fresh.resume = false;
    fresh.outputMode = OUTPUT_FILE_NEW;
    ASSERT_EQ(Run(fresh), EXIT_STATUS_OK);
    const std::string full = ReadWholeFile(path);
    ASSERT_GT(full.size(), 100u);
    for (std::size_t cut : CutPoints(full)) {
      WriteFile(full.substr(0, cut));
      EXPECT_EQ(Run(options), EXIT_STATUS_OK) << cut << " " << err.Text();
      EXPECT_EQ(ReadWholeFile(path), full) << cut;
    }
    // A prime of the first part is no prime of this one.
    WriteFile("3\r\n");
    EXPECT_EQ(Run(options), EXIT_STATUS_BAD_INPUT);
    EXPECT_EQ(ReadWholeFile(path), "3\r\n");
  }
}

// The program itself interrupted by a signal once its file holds some
// primes, then resumed: the uninterrupted run's file.
TEST_F(ResumeTest, AfterASignalTheResumedFileIsTheUninterruptedOne) {
  struct Interruption {
    int signal;
    uint32_t threads;
    bool toEnd;  // --end, else --count
    int oddOnly;
    std::size_t linesFirst;
  };
  const std::vector<Interruption> interruptions = {
      {SIGTERM, 1, false, 1, 3},  {SIGKILL, 8, true, 1, 10}, {SIGKILL, 1, false, 0, 1},
      {SIGTERM, 8, true, 0, 20},  {SIGINT, 8, false, 1, 30},
  };
  const std::string start = PowerOfTwoPlus(511, 0);
  const std::string end = PowerOfTwoPlus(511, 40000);
  const uint32_t count = 20000;
  for (const Interruption& cut : interruptions) {
    SCOPED_TRACE("signal " + std::to_string(cut.signal) + " threads " +
                 std::to_string(cut.threads) + (cut.toEnd ? " end" : " count") + " odd " +
                 std::to_string(cut.oddOnly));
    SearchOptions options = Options(start, cut.toEnd ? end : "", cut.toEnd ? 0 : count,
                                    cut.oddOnly, cut.threads);
    // The uninterrupted run, in process.
    unlink(path.c_str());
    options.resume = false;
    options.outputMode = OUTPUT_FILE_NEW;
    ASSERT_EQ(Run(options), EXIT_STATUS_OK);
    const std::string full = ReadWholeFile(path);
    ASSERT_GT(std::count(full.begin(), full.end(), '\n'), 40);

    WriteFile("");
    std::vector<std::string> args = {"search", "--start", start, "--threads",
                                     std::to_string(cut.threads), "--output", path,
                                     cut.oddOnly ? "--odd-only" : "--no-odd-only"};
    if (cut.toEnd) {
      args.insert(args.end(), {"--end", end});
    } else {
      args.insert(args.end(), {"--count", std::to_string(count)});
    }
    ChildProcess child(args);
    ASSERT_TRUE(WaitForFileLines(path, cut.linesFirst));
    child.Signal(cut.signal);
    child.Finish();

    options.resume = true;
    options.outputMode = OUTPUT_FILE_APPEND;
    CapturedStream runErr;
    EXPECT_EQ(RunSearchCommand(options, out.File(), runErr.File()), EXIT_STATUS_OK)
        << runErr.Text();
    EXPECT_EQ(ReadWholeFile(path), full);
  }
}

TEST_F(ResumeTest, AFileThatIsNoPrefixOfTheRunIsRefusedAndLeftAlone) {
  struct Refusal {
    std::string file;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"2\r\n3\r\nabc\r\n", "最後の行が 10 進数の数ではありません"},
      {"2\r\n3\r\n-7\r\n", "最後の行が 10 進数の数ではありません"},
      {"2\r\n3\r\n\r\n", "最後の行が 10 進数の数ではありません"},
      // Below the start (100), at the end (200), above it.
      {"97\r\n", "最後の行 97 はこの検索の範囲の数ではありません"},
      {"199\r\n200\r\n", "最後の行 200 はこの検索の範囲の数ではありません"},
      {"199\r\n211\r\n", "最後の行 211 はこの検索の範囲の数ではありません"},
      {"139\r\n137\r\n", "最後の 2 行が小さい順ではありません"},
      {"137\r\n137\r\n12", "最後の 2 行が小さい順ではありません"},
      {"101\r\n103\n", "最後の 2 行の行末 (CR LF と LF) が異なります"},
      // After the last line end only a prime's digits, perhaps with its "\r",
      // can be a cut line: anything else is the user's text.
      {"my important notes, no newline at end",
       "行末のない最後の行 'my important notes, no newline at end' は途中で切れた素数の行ではありません"},
      {"101\r\n103\r\n10x", "行末のない最後の行 '10x' は"},
      {"101\r\n103\r\n1\r0", "行末のない最後の行 '1\\x0D0' は"},
      {"101\r\n103\r\n\r", "行末のない最後の行 '\\x0D' は"},
      // Longer than a line of 309 digits cut before its "\n".
      {"101\r\n103\r\n" + std::string(310, '1'), "行末のない最後の行 '1111"},
      {"101\r\n" + std::string(5000, '7'),
       "行末のない最後の行 '" + std::string(40, '7') +
           "…' (4096 バイトを超えます) は途中で切れた素数の行ではありません"},
      // Only a short excerpt of a line is quoted, its control characters escaped.
      {"101\r\n" + std::string(10000000, '9') + "\r\n",
       "最後の行 '…9999999999999999999999999999999999999999…' は長すぎて (309 文字を超えます)"},
      {"101\r\n\x1b]0;title\x07\r\n", "最後の行が 10 進数の数ではありません: '\\x1B]0;title\\x07'"},
  };
  for (const Refusal& refusal : refusals) {
    WriteFile(refusal.file);
    CapturedStream runErr;
    EXPECT_EQ(RunSearchCommand(Options("100", "200", 0, 1, 2), out.File(), runErr.File()),
              EXIT_STATUS_BAD_INPUT)
        << refusal.message;
    EXPECT_NE(runErr.Text().find(path + ": " + refusal.message), std::string::npos)
        << runErr.Text().substr(0, 400);
    EXPECT_LT(runErr.Text().size(), 400u);
    EXPECT_EQ(runErr.Text().find('\x1b'), std::string::npos);
    EXPECT_TRUE(ReadWholeFile(path) == refusal.file) << refusal.message;
  }
  // A count range: 10 candidates from 100 end below 121.
  WriteFile("113\r\n127\r\n");
  EXPECT_EQ(Run(Options("100", "", 10, 1, 2)), EXIT_STATUS_BAD_INPUT);
  EXPECT_EQ(ReadWholeFile(path), "113\r\n127\r\n");
}

// The longest cut line a search can leave, 309 digits and the "\r", goes;
// the file's own line end is kept by the lines appended.
TEST_F(ResumeTest, ACutLineGoesAndTheFilesLineEndStays) {
  struct Case {
    std::string file;
    std::string lineEnd;
    uint64_t cutBytes;
  } const cases[] = {
      {"101\r\n103\r\n" + std::string(309, '9') + "\r", "\r\n", 310},
      {"101\r\n103\r\n1", "\r\n", 1},
      {"101\n103\n10", "\n", 2},
      {"101\n103\n", "\n", 0},
      {"10", "\r\n", 2},  // no whole line: the run's own line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 20));
    WriteFile(c.file);
    CapturedStream runErr;
    ASSERT_EQ(RunSearchCommand(Options("100", "200", 0, 1, 2), out.File(), runErr.File()),
              EXIT_STATUS_OK)
        << runErr.Text();
    const std::string whole = c.file.find('\n') == std::string::npos ? "" : "101" + c.lineEnd + "103" + c.lineEnd;
    const std::string expected = OraclePrimes("100", "200", 0, 1, c.lineEnd);
    EXPECT_EQ(ReadWholeFile(path), expected);
    EXPECT_EQ(expected.compare(0, whole.size(), whole), 0);
    EXPECT_EQ(runErr.Text().find("(" + std::to_string(c.cutBytes) + " バイト) を削除しました") !=
                  std::string::npos,
              c.cutBytes != 0)
        << runErr.Text();
  }
}

// What is no regular file is not read: a FIFO would block, /dev/zero never
// end. The file could not be opened as one: exit status 1.
TEST_F(ResumeTest, AFileThatIsNoRegularFileIsRefused) {
  const NonRegularFiles files;
  for (const NonRegularFiles::Entry& entry : files.Entries()) {
    SearchOptions options = Options("100", "200", 0, 1, 2);
    options.file = entry.path;
    CapturedStream runErr;
    EXPECT_EQ(RunSearchCommand(options, out.File(), runErr.File()), EXIT_STATUS_FAILED);
    EXPECT_EQ(runErr.Text(), "zentrovar-cli: " + entry.path + ": " + entry.message + "\n");
  }
}

// The program under a ceiling of address space, where the sanitizers'
// shadow memory leaves room for one.
ChildProcess* StartWithMemoryCeiling(const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return new ChildProcess(args);
#else
  std::vector<std::string> line = {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"",
                                   ZENTROVAR_CLI_PATH};
  line.insert(line.end(), args.begin(), args.end());
  return new ChildProcess("/bin/sh", line);
#endif
}

// A file of 4 GiB, a hole but for its last bytes, is resumed from its end
// within 1 GiB (no line of it is held whole) and at once (the line count
// skips the hole); without a line end it is refused as it stands.
TEST_F(ResumeTest, AHugeFileIsReadFromItsEndInBoundedMemory) {
  struct Case {
    std::string tail;  // after the hole
    int status;
    std::string report;
  } const cases[] = {
      {"\r\n101\r\n103\r\n", EXIT_STATUS_OK, "素数の数 : 22\n"},
      {"101", EXIT_STATUS_BAD_INPUT, "(4096 バイトを超えます) は途中で切れた素数の行ではありません"},
  };
  const uint64_t hole = uint64_t(4) << 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(hole)), 0);
    {
      std::FILE* file = std::fopen(path.c_str(), "ab");
      ASSERT_NE(file, nullptr);
      std::fwrite(c.tail.data(), 1, c.tail.size(), file);
      std::fclose(file);
    }
    std::unique_ptr<ChildProcess> child(StartWithMemoryCeiling(
        {"search", "--start", "100", "--end", "200", "--threads", "2", "--resume", "--append", path}));
    EXPECT_EQ(child->Finish(), c.status) << child->Stderr();
    EXPECT_NE(child->Stderr().find(c.report), std::string::npos) << child->Stderr();
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const std::string appended = c.status == EXIT_STATUS_OK ? OraclePrimes("104", "200", 0, 1, "\r\n") : "";
    EXPECT_EQ(static_cast<uint64_t>(status.st_size), hole + c.tail.size() + appended.size());
  }
}

// A signal while a large file's lines are counted ends the run as an abort
// does, with its report and status, and the file as it was.
TEST_F(ResumeTest, ASignalDuringTheLineCountAbortsWithTheReport) {
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(1 << 20, '\n');
    for (int i = 0; i < 256; ++i) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
    std::fputs("101\r\n103\r\n", file);
    std::fclose(file);
  }
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ChildProcess child({"search", "--start", "100", "--end", "200", "--threads", "2", "--resume",
                      "--append", path});
  // The program takes the signals over before it reads the resume file.
  ASSERT_TRUE(WaitUntil([&] { return SignalTakenOver(child.Pid(), SIGTERM); })) << child.Stderr();
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Finish(), 128 + SIGTERM);
  EXPECT_NE(child.Stderr().find("計算回数 : 0\n素数の数 : 0\n"), std::string::npos) << child.Stderr();
  EXPECT_NE(child.Stderr().find("中止しました。\n"), std::string::npos) << child.Stderr();
  EXPECT_EQ(child.Stderr().find("再開位置"), std::string::npos) << child.Stderr();
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
}

TEST_F(ResumeTest, AMissingFileStartsFromTheBeginning) {
  unlink(path.c_str());
  EXPECT_EQ(Run(Options("2", "30", 0, 1, 2)), EXIT_STATUS_OK);
  EXPECT_EQ(ReadWholeFile(path), OraclePrimes("2", "30", 0, 1, "\r\n"));
  EXPECT_EQ(err.Text().find("再開位置"), std::string::npos) << err.Text();
}

}  // namespace
