// The writer of whole lines: what a new file, an appended one and a pipe
// hold after a run of batches, also when the disk runs full in the middle of
// one (the fault hook), the lock that keeps a second writer out, and the same
// through the writer's own thread.
#include "output/line_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "output/line_writer.h"

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// A file under /tmp, removed at the end.
class ScratchPath {
 public:
  ScratchPath() {
    char name[] = "/tmp/zentrovar-line-file-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    m_path = name;
  }
  ~ScratchPath() { unlink(m_path.c_str()); }
  const std::string& Path() const { return m_path; }
  void Fill(const std::string& text) const {
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  std::string Text() const {
    const int fd = open(m_path.c_str(), O_RDONLY);
    const std::string text = ReadAll(fd);
    close(fd);
    return text;
  }

 private:
  std::string m_path;
};

enum Target { NEW_FILE, APPENDED_FILE, PIPE };

struct WriteCase {
  const char* name;
  Target target;
  std::string before;  // the file's text before the open
  std::vector<std::string> batches;
  int writesBeforeFault;  // -1: no fault
  std::string after;      // what the output holds at the end
  std::size_t keptOfFailed;
};

class LineFileTest : public ::testing::TestWithParam<WriteCase> {
 protected:
  void TearDown() override { FailLineWritesAfter(-1); }
};

TEST_P(LineFileTest, HoldsWholeLinesOnly) {
  const WriteCase& c = GetParam();
  ScratchPath scratch;
  scratch.Fill(c.before);
  CLineFile file;
  int pipeEnds[2] = {-1, -1};
  if (c.target == PIPE) {
    ASSERT_EQ(pipe(pipeEnds), 0);
    file.Attach(pipeEnds[1]);
  } else {
    ASSERT_TRUE(file.Open(scratch.Path(), c.target == APPENDED_FILE)) << file.LastError();
  }
  FailLineWritesAfter(c.writesBeforeFault);
  bool allWritten = true;
  for (const std::string& batch : c.batches) allWritten = file.WriteLines(batch) && allWritten;
  FailLineWritesAfter(-1);
  EXPECT_EQ(allWritten, c.writesBeforeFault < 0);
  EXPECT_EQ(file.Failed(), c.writesBeforeFault >= 0);
  if (file.Failed()) {
    EXPECT_EQ(file.LastError(), ENOSPC);
    EXPECT_EQ(file.KeptOfFailedBatch(), c.keptOfFailed);
    // Nothing more is taken after a failure.
    EXPECT_FALSE(file.WriteLines("99\r\n"));
  }
  EXPECT_TRUE(file.Close());
  if (c.target == PIPE) {
    close(pipeEnds[1]);
    EXPECT_EQ(ReadAll(pipeEnds[0]), c.after);
    close(pipeEnds[0]);
  } else {
    EXPECT_EQ(scratch.Text(), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LineFileTest,
    ::testing::Values(
        WriteCase{"ANewFileHoldsTheBatchesAlone", NEW_FILE, "old text\r\n",
                  {"2\r\n3\r\n", "5\r\n"}, -1, "2\r\n3\r\n5\r\n", 0},
        WriteCase{"AnAppendedFileKeepsItsText", APPENDED_FILE, "2\r\n", {"3\r\n", "5\r\n"}, -1,
                  "2\r\n3\r\n5\r\n", 0},
        WriteCase{"AnAppendAfterACutLineStartsOnceOnANewLine", APPENDED_FILE, "5\r\n7\r\n12",
                  {"2\r\n", "3\r\n"}, -1, "5\r\n7\r\n12\r\n2\r\n3\r\n", 0},
        WriteCase{"AnAppendTakesTheFilesLineEnd", APPENDED_FILE, "5\n12", {"2\r\n"}, -1,
                  "5\n12\n2\r\n", 0},
        WriteCase{"AFaultInTheFirstBatchKeepsItsWholeLines", NEW_FILE, "",
                  {"2\r\n3\r\n5\r\n7\r\n"}, 0, "2\r\n3\r\n", 6},
        WriteCase{"AFaultCutsOnlyThePartialLine", NEW_FILE, "",
                  {"2\r\n3\r\n", "5\r\n7\r\n", "11\r\n13\r\n17\r\n"}, 2,
                  "2\r\n3\r\n5\r\n7\r\n11\r\n", 4},
        WriteCase{"AFaultInAnAppendKeepsTheFileBefore", APPENDED_FILE, "earlier\r\n",
                  {"2\r\n3\r\n", "5\r\n7\r\n11\r\n13\r\n"}, 1,
                  "earlier\r\n2\r\n3\r\n5\r\n7\r\n", 6},
        WriteCase{"AFaultBeforeAGluedLineEndsLeavesTheFileAsItWas", APPENDED_FILE, "12",
                  {"2\r\n"}, 0, "12", 0},
        WriteCase{"APipeGetsEveryBatch", PIPE, "", {"2\n3\n", "5\n"}, -1, "2\n3\n5\n", 0},
        WriteCase{"APipeKeepsWhatItTook", PIPE, "", {"2\n3\n5\n7\n"}, 0, "2\n3\n", 4}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A file open for writing is locked: a second open, new or appended, is
// refused as in use and leaves the file alone; once closed, it opens again.
TEST(LineFileLockTest, ASecondOpenOfAFileInUseIsRefusedAndLeavesItAlone) {
  ScratchPath scratch;
  scratch.Fill("2\r\n");
  CLineFile first;
  ASSERT_TRUE(first.Open(scratch.Path(), true));
  EXPECT_FALSE(first.Unlocked());
  for (const bool append : {false, true}) {
    CLineFile second;
    EXPECT_FALSE(second.Open(scratch.Path(), append));
    EXPECT_TRUE(second.InUse());
    EXPECT_FALSE(second.IsOpen());
  }
  EXPECT_EQ(scratch.Text(), "2\r\n");
  ASSERT_TRUE(first.WriteLines("3\r\n"));
  ASSERT_TRUE(first.Close());
  CLineFile again;
  EXPECT_TRUE(again.Open(scratch.Path(), false));
  EXPECT_FALSE(again.InUse());
  EXPECT_EQ(scratch.Text(), "");
}

// A FIFO that no one reads would hold the open until a reader comes: it is
// refused at once. One with a reader takes the lines.
TEST(LineFileFifoTest, AFifoWithoutAReaderIsRefusedAtOnce) {
  char folder[] = "/tmp/zentrovar-line-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CLineFile file;
  EXPECT_FALSE(file.Open(fifo, false));
  EXPECT_EQ(file.LastError(), ENXIO);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(file.Open(fifo, false));
  EXPECT_TRUE(file.WriteLines("2\r\n3\r\n"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadAll(reader), "2\r\n3\r\n");
  close(reader);
  unlink(fifo.c_str());
  rmdir(folder);
}

struct WriterCase {
  const char* name;
  int writesBeforeFault;
  uint64_t lines;
  const char* lastLine;
  const char* after;
};

class LineWriterTest : public ::testing::TestWithParam<WriterCase> {
 protected:
  void TearDown() override { FailLineWritesAfter(-1); }
};

// The writer's thread counts what the file holds: every batch, or after a
// fault the batches before it and the whole lines of the one it cut.
TEST_P(LineWriterTest, CountsTheLinesTheFileHolds) {
  const WriterCase& c = GetParam();
  ScratchPath scratch;
  CLineFile file;
  ASSERT_TRUE(file.Open(scratch.Path(), false));
  FailLineWritesAfter(c.writesBeforeFault);
  {
    CLineWriter writer(&file, 64);
    const std::vector<std::pair<std::string, uint64_t>> batches = {
        {"2\r\n3\r\n", 2}, {"5\r\n7\r\n", 2}, {"11\r\n13\r\n17\r\n", 3}};
    for (const auto& batch : batches) {
      std::string text = batch.first;
      writer.Write(&text, batch.second);
    }
    writer.Finish();
    EXPECT_EQ(writer.Failed(), c.writesBeforeFault >= 0);
    EXPECT_EQ(writer.LinesWritten(), c.lines);
    EXPECT_EQ(writer.LastLine(), c.lastLine);
    // Once failed, a batch is refused.
    std::string late = "19\r\n";
    EXPECT_EQ(writer.Write(&late, 1), c.writesBeforeFault < 0);
  }
  FailLineWritesAfter(-1);
  file.Close();
  EXPECT_EQ(scratch.Text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LineWriterTest,
    ::testing::Values(WriterCase{"NoFault", -1, 7, "17", "2\r\n3\r\n5\r\n7\r\n11\r\n13\r\n17\r\n"},
                      WriterCase{"FaultInTheFirstBatch", 0, 1, "2", "2\r\n"},
                      WriterCase{"FaultInTheLastBatch", 2, 5, "11", "2\r\n3\r\n5\r\n7\r\n11\r\n"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
