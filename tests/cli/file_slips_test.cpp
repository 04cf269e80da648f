// The slips of a command line that would damage a file: two options naming
// one file, a second run on a file in use, a resume from a file whose last
// line the run never wrote, an append glued to a last line without its
// line end. Each is refused with the file as it was, or mended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/prime_oracle.h"
#include "tests/common/prime_lines.h"

namespace {

// A folder with the file F, a hard link H and a symbolic link S to it, and
// the name N of a file not made yet.
class SlipFolder {
 public:
  std::string Path(const std::string& name) const { return m_folder.Path(name); }

  void Make(const std::string& text) const {
    std::FILE* file = std::fopen(Path("F").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    EXPECT_EQ(link(Path("F").c_str(), Path("H").c_str()), 0);
    EXPECT_EQ(symlink("F", Path("S").c_str()), 0);
  }

  // The arguments with F, H, S and N put in as paths, and ./N as another
  // spelling of N.
  std::vector<std::string> Args(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      if (arg == "F" || arg == "H" || arg == "S" || arg == "N") arg = Path(arg);
      if (arg == "./N") arg = m_folder.Path("./N");
    }
    return args;
  }

 private:
  const ScratchFolder m_folder{"zentrovar-slips"};
};

struct Slip {
  const char* name;
  std::string before;  // F before the run
  std::vector<std::string> args;
  bool lockedByAnother;  // another open file holds F's lock during the run
  int status;
  std::string message;  // in standard error
  std::string after;    // F after the run; "" for as before
};

std::string FirstPrimes5000() { return OraclePrimes("2", "48612", 0, 0, "\r\n"); }

std::vector<Slip> Slips() {
  const std::string primes = "2\r\n3\r\n5\r\n";
  return {
      {"OutputAndReportNameOneFile", primes,
       {"search", "--start", "2", "--end", "1000000", "--output", "F", "--report", "F"}, false, 2,
       "--output と --report が同じファイルを指しています", ""},
      {"AppendResumeAndReportNameOneFile", primes,
       {"search", "--start", "2", "--end", "1000000", "--append", "F", "--resume", "--report", "F"},
       false, 2, "--append と --report が同じファイルを指しています", ""},
      {"AHardLinkIsTheSameFile", primes,
       {"search", "--start", "2", "--end", "1000", "--output", "H", "--report", "F"}, false, 2,
       "が同じファイルを指しています", ""},
      {"ASymbolicLinkIsTheSameFile", primes,
       {"search", "--start", "2", "--end", "1000", "--append", "S", "--report", "F"}, false, 2,
       "が同じファイルを指しています", ""},
      {"AFileNotYetMadeSpelledTwoWays", primes,
       {"search", "--start", "2", "--end", "1000", "--output", "N", "--report", "./N"}, false, 2,
       "が同じファイルを指しています", ""},
      {"ADeviceNamedTwiceIsNoSlip", primes,
       {"search", "--start", "2", "--end", "1000", "--output", "/dev/null", "--report",
        "/dev/null"},
       false, 0, "", ""},
      {"AFileInUseIsNotAppendedTo", primes,
       {"search", "--start", "2", "--end", "1000", "--append", "F"}, true, 1,
       "F: ほかの実行が書き込み中です", ""},
      {"AFileInUseIsNotEmptied", primes,
       {"search", "--start", "2", "--end", "1000", "--output", "F"}, true, 1,
       "F: ほかの実行が書き込み中です", ""},
      {"AFileInUseIsNotResumed", primes + "7",
       {"search", "--start", "2", "--end", "1000", "--append", "F", "--resume"}, true, 1,
       "F: ほかの実行が書き込み中です", ""},
      {"AResumedLastLineThatIsComposite", FirstPrimes5000() + "48613\r\n",
       {"search", "--start", "2", "--end", "1000000", "--append", "F", "--resume"}, false, 2,
       "F: 最後の行 48613 は素数ではありません", ""},
      {"AResumedLastLineWithLeadingZeros",
       OraclePrimes("2", "48611", 0, 0, "\r\n") + "00048611\r\n",
       {"search", "--start", "2", "--end", "1000000", "--append", "F", "--resume"}, false, 2,
       "F: 最後の行 00048611 は先頭に 0 があり", ""},
      {"AResumedLastLineThatNoRunWrote", FirstPrimes5000() + "600000\r\n",
       {"search", "--start", "2", "--end", "1000000", "--append", "F", "--resume"}, false, 2,
       "F: 最後の行 600000 は素数ではありません", ""},
      {"AnAppendAfterACrLfFileStartsOnANewLine", "5\r\n7\r\n12",
       {"search", "--start", "2", "--count", "5", "--append", "F"}, false, 0, "",
       "5\r\n7\r\n12\r\n2\r\n3\r\n5\r\n7\r\n"},
      {"AnAppendAfterAnLfFileTakesItsLineEnd", "5\n7\n12",
       {"search", "--start", "2", "--count", "5", "--append", "F"}, false, 0, "",
       "5\n7\n12\n2\r\n3\r\n5\r\n7\r\n"},
      {"AnAppendAfterTextWithoutALineTakesTheRunsLineEnd", "notes",
       {"search", "--start", "2", "--count", "5", "--append", "F"}, false, 0, "",
       "notes\r\n2\r\n3\r\n5\r\n7\r\n"},
      {"AnAppendAfterAWholeLineAddsNothing", "5\r\n",
       {"search", "--start", "2", "--end", "10", "--append", "F"}, false, 0, "",
       "5\r\n2\r\n3\r\n5\r\n7\r\n"},
  };
}

class FileSlipTest : public ::testing::TestWithParam<Slip> {};

TEST_P(FileSlipTest, IsRefusedWithTheFileUntouchedOrMended) {
  const Slip& slip = GetParam();
  SlipFolder folder;
  folder.Make(slip.before);
  int holder = -1;
  if (slip.lockedByAnother) {
    holder = open(folder.Path("F").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  }
  const RunResult run = RunCli(folder.Args(slip.args));
  if (holder >= 0) close(holder);
  EXPECT_EQ(run.status, slip.status) << run.err;
  if (!slip.message.empty()) {
    const std::string message = slip.message[0] == 'F' && slip.message[1] == ':'
                                    ? folder.Path("F") + slip.message.substr(1)
                                    : slip.message;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  const std::string after = ReadWholeFile(folder.Path("F"));
  EXPECT_TRUE(after == (slip.after.empty() ? slip.before : slip.after))
      << after.substr(after.size() > 60 ? after.size() - 60 : 0);
  struct stat status;
  EXPECT_NE(lstat(folder.Path("N").c_str(), &status), 0) << "a refused run made a file";
}

INSTANTIATE_TEST_SUITE_P(Slips, FileSlipTest, ::testing::ValuesIn(Slips()),
                         [](const ::testing::TestParamInfo<Slip>& info) {
                           return std::string(info.param.name);
                         });

// The disk runs full (a tmpfs of 256 KiB in a mount namespace of the test's
// own; skipped where none can be made): every whole line that fitted stays,
// only the partial last one is cut, and the report counts them.
TEST(FullDiskTest, KeepsEveryWholeLineWritten) {
  const ScratchFolder folder("zentrovar-full-disk");
  ASSERT_FALSE(folder.Path().empty());
  const std::string mount = folder.Path("disk");
  const std::string copy = folder.Path("primes.log");
  ASSERT_EQ(mkdir(mount.c_str(), 0700), 0);
  const std::string script = "mount -t tmpfs -o size=256k tmpfs '" + mount + "' || exit 77; '" +
                             ZENTROVAR_CLI_PATH +
                             "' search --start 2 --end 10000000 --threads 2 --output '" + mount +
                             "/primes.log'; status=$?; cp '" + mount + "/primes.log' '" + copy +
                             "'; exit $status";
  ChildProcess child("/usr/bin/unshare", {"--mount", "/bin/sh", "-c", script});
  const int status = child.Finish();
  if (status == 77 || (status != 0 && child.Stderr().find("unshare") != std::string::npos)) {
    GTEST_SKIP() << "no mount namespace with a tmpfs here: " << child.Stderr();
  }
  EXPECT_EQ(status, 1) << child.Stderr();
  const std::string text = ReadWholeFile(copy);
  // All of the disk but less than one line.
  EXPECT_GT(text.size(), (256u << 10) - 16) << child.Stderr();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  uint32_t lines = 0;
  EXPECT_TRUE(IsPrimeListPrefix(text, "\r\n", &lines));
  EXPECT_EQ(ReportValue(child.Stderr(), "素数の数 : "), lines) << child.Stderr();
}

}  // namespace
