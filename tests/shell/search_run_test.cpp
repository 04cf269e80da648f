// A search through the window: the primes of 2 to 11 (ten candidates, odd
// only cleared, one thread) in each output choice, the file opened new or
// appended, a file that cannot be opened, an abort, and a job thread that
// cannot be created.
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <cstdio>

#include "jobs/job_limits.h"
#include "output/line_file.h"
#include "platform/core/thread.h"
#include "platform/qt/byte_text.h"
#include "platform/qt/profile.h"
#include "shell/main_dlg.h"
#include "tests/common/prime_lines.h"
#include "window_fixture.h"

namespace {

const QString kAborted = QStringLiteral("中止しました。\r\n");

class SearchRunTest : public WindowFixture {
 protected:
  QString FilePath() const { return m_dir.filePath(QStringLiteral("primes.txt")); }

  void WriteFile(const QByteArray& bytes) {
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QByteArray ReadFile() {
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
  }

  // Searches 2 .. 11 and checks the counts the window shows at the end.
  void SearchTenFromTwo(CMainDlg& window, int output, const QString& file) {
    SetSearchInputs(window, QStringLiteral("2"), 10, output, file);
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_EQ(window.SearchPage().GetDlgItemText(1030), QStringLiteral("10"));
    EXPECT_EQ(window.SearchPage().GetDlgItemText(1031), QStringLiteral("5"));
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
  }

  QTemporaryDir m_dir;
};

TEST_F(SearchRunTest, DisplayEndsWithTheLastPrimeAlone) {
  RunWindow([&](CMainDlg& window) {
    SearchTenFromTwo(window, OUTPUT_DISPLAY, QString());
    EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("11"));
  });
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SearchRunTest, NewFileHoldsOneLinePerPrimeAndReplacesOldContents) {
  WriteFile("old contents that must go\r\n");
  RunWindow([&](CMainDlg& window) {
    SearchTenFromTwo(window, OUTPUT_FILE_NEW, FilePath());
    EXPECT_EQ(window.SearchPage().GetResultText(), QString());
    // Closed at the end of the search, not only when the window goes.
    EXPECT_EQ(ReadFile(), QByteArray("2\r\n3\r\n5\r\n7\r\n11\r\n"));
  });
}

TEST_F(SearchRunTest, TwoAppendsFollowTheFilesEarlierContents) {
  WriteFile("1\r\n");
  RunWindow([&](CMainDlg& window) {
    SearchTenFromTwo(window, OUTPUT_FILE_APPEND, FilePath());
    SearchTenFromTwo(window, OUTPUT_FILE_APPEND, FilePath());
  });
  EXPECT_EQ(ReadFile(), QByteArray("1\r\n2\r\n3\r\n5\r\n7\r\n11\r\n2\r\n3\r\n5\r\n7\r\n11\r\n"));
}

TEST_F(SearchRunTest, NoOutputWritesNothingAndLeavesTheBoxEmpty) {
  RunWindow([&](CMainDlg& window) {
    window.SearchPage().SetResultText(QStringLiteral("earlier text"));
    SearchTenFromTwo(window, OUTPUT_NONE, FilePath());
    EXPECT_EQ(window.SearchPage().GetResultText(), QString());
  });
  EXPECT_FALSE(QFile::exists(FilePath()));
}

// Also a FIFO that no one reads (its open would wait for a reader with the
// window frozen) and a file another run writes (held under its lock).
TEST_F(SearchRunTest, AFileThatCannotBeOpenedStartsNothing) {
  const QString unreachable = m_dir.filePath(QStringLiteral("no-such-folder/primes.txt"));
  const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  WriteFile("2\r\n");
  CLineFile otherRun;
  ASSERT_TRUE(otherRun.Open(QFile::encodeName(FilePath()).toStdString(), true));
  for (const QString& name : {QString(), unreachable, fifo, FilePath()}) {
    for (int output : {OUTPUT_FILE_NEW, OUTPUT_FILE_APPEND}) {
      RunWindow([&](CMainDlg& window) {
        SetSearchInputs(window, QStringLiteral("2"), 10, output, name);
        window.SearchPage().SetResultText(QStringLiteral("kept"));
        ClickRun(window);
        EXPECT_EQ(window.JobKindNow(), JOB_NONE);
        EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
        EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("kept"));
        EXPECT_EQ(window.SearchPage().GetDlgItemText(1030), QStringLiteral("0"));
      });
      const std::vector<QString> messages = TakeMessages();
      ASSERT_EQ(messages.size(), 1u) << name.toStdString() << " " << output;
      EXPECT_EQ(messages[0], QStringLiteral("ファイルを開けませんでした。"));
    }
  }
  EXPECT_EQ(ReadFile(), QByteArray("2\r\n"));
}

// ファイル(追加) onto a file whose last line has no line end (a note typed
// at its end) starts on a new line, in the file's own line end, CR LF when
// it has none: no prime is glued to the text.
TEST_F(SearchRunTest, AnAppendAfterALineWithoutItsEndStartsOnANewLine) {
  const struct {
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"1\r\n12", "1\r\n12\r\n2\r\n3\r\n5\r\n7\r\n11\r\n"},
      {"1\n12", "1\n12\n2\r\n3\r\n5\r\n7\r\n11\r\n"},
      {"notes", "notes\r\n2\r\n3\r\n5\r\n7\r\n11\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(c.before);
    RunWindow([&](CMainDlg& window) { SearchTenFromTwo(window, OUTPUT_FILE_APPEND, FilePath()); });
    EXPECT_EQ(ReadFile(), c.after) << c.before.constData();
  }
}

TEST_F(SearchRunTest, AbortAddsALineBreakAndTheAbortText) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_DISPLAY, QString());
    ClickRun(window);
    ASSERT_TRUE(WaitFor([&] { return !window.SearchPage().GetResultText().isEmpty(); }));
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    const QString text = window.SearchPage().GetResultText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\r\n中止しました。\r\n$")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
  });
}

TEST_F(SearchRunTest, AbortedFileSearchKeepsWhatWasWritten) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_FILE_NEW, FilePath());
    ClickRun(window);
    ASSERT_TRUE(WaitFor([&] { return QFile(FilePath()).size() > 0; }));
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("\r\n") + kAborted);
  });
  const QByteArray bytes = ReadFile();
  ASSERT_TRUE(bytes.startsWith("2\r\n3\r\n5\r\n"));
  uint32_t lines = 0;
  EXPECT_TRUE(IsPrimeListPrefix(bytes.toStdString(), "\r\n", &lines));
}

TEST_F(SearchRunTest, AbortBeforeAnyPrimeStillEndsTheSearch) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_NONE, QString());
    ClickRun(window);
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("\r\n") + kAborted);
  });
}

TEST_F(SearchRunTest, AbortWhileIdleChangesNothingAndTheNextSearchRunsToItsEnd) {
  RunWindow([&](CMainDlg& window) {
    ClickAbort(window);
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
    SearchTenFromTwo(window, OUTPUT_DISPLAY, QString());
    EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("11"));
  });
}

TEST_F(SearchRunTest, AJobThreadThatCannotBeCreatedIsReportedAndTheWindowIsIdle) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), 10, OUTPUT_FILE_NEW, FilePath());
    FailThreadCreationAfter(0);
    ClickRun(window);
    FailThreadCreationAfter(-1);
    EXPECT_EQ(window.JobKindNow(), JOB_NONE);
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
    // Usable again at once.
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_EQ(ReadFile(), QByteArray("2\r\n3\r\n5\r\n7\r\n11\r\n"));
  });
  const std::vector<QString> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("ジョブを開始できませんでした。"));
}

// The disk runs full during a file search: the file keeps whole lines, the
// primes from 2 on without a gap; the search ends as by Abort, the box gets
// the abort line and a message tells why.
TEST_F(SearchRunTest, AFailedWriteEndsTheSearchAndLeavesWholeLines) {
  for (int writesBeforeFault : {0, 2}) {
    RunWindow([&](CMainDlg& window) {
      SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_FILE_NEW, FilePath());
      FailLineWritesAfter(writesBeforeFault);
      ASSERT_TRUE(RunToEnd(window));
      FailLineWritesAfter(-1);
      EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("\r\n") + kAborted);
      EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
    });
    uint32_t lines = 0;
    EXPECT_TRUE(IsPrimeListPrefix(ReadFile().toStdString(), "\r\n", &lines)) << writesBeforeFault;
    EXPECT_GE(lines, static_cast<uint32_t>(writesBeforeFault));
    const std::vector<QString> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << writesBeforeFault;
    EXPECT_EQ(messages[0], QStringLiteral("ファイルに書き込めませんでした。"));
  }
}

// Close while primes wait in the queue for the window: once the job thread
// has ended they are written, so the file holds every prime the search
// counted.
TEST_F(SearchRunTest, CloseDuringAFileSearchWritesEveryPrimeCounted) {
  for (int threads : {1, 4}) {
    uint32_t counted = 0;
    RunWindow([&](CMainDlg& window) {
      SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_FILE_NEW, FilePath());
      Type(window.SearchPage().GetEdit(1027), QString::number(threads));
      ClickRun(window);
      ASSERT_TRUE(WaitFor([&] { return QFile(FilePath()).size() > 1000; }));
      ClickClose(window);
      ASSERT_FALSE(window.isVisible());
      uint32_t handedOut = 0, calculations = 0;
      window.m_engine.GetCounters(&handedOut, &calculations, &counted);
    });
    uint32_t lines = 0;
    EXPECT_TRUE(IsPrimeListPrefix(ReadFile().toStdString(), "\r\n", &lines)) << threads;
    EXPECT_EQ(lines, counted) << threads;
  }
}

// The job thread runs but the engine cannot start its worker: a failure
// the window tells, not a search of nothing that seems to have worked.
TEST_F(SearchRunTest, AnEngineThatCannotStartIsReported) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), 10, OUTPUT_DISPLAY, QString());
    FailThreadCreationAfter(1);  // the job thread, not its worker
    ASSERT_TRUE(RunToEnd(window));
    FailThreadCreationAfter(-1);
    EXPECT_EQ(window.SearchPage().GetDlgItemText(1030), QStringLiteral("0"));
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
  });
  const std::vector<QString> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("ジョブを開始できませんでした。"));
}

// A stored file name that is not UTF-8 (a name of another encoding) names
// the same file when the search writes it, and is stored back unchanged.
TEST_F(SearchRunTest, AFileNameKeepsItsBytes) {
  const QByteArray name = QFile::encodeName(m_dir.path()) + "/primes-\xe9t\xe9-\xff.txt";
  WriteProfileString(QStringLiteral("Search"), QStringLiteral("File"), TextFromBytes(name));
  RunWindow([&](CMainDlg& window) {
    const QString shown = window.SearchPage().GetDlgItemText(1025);
    SearchTenFromTwo(window, OUTPUT_FILE_NEW, shown);
  });
  std::FILE* file = std::fopen(name.constData(), "rb");
  ASSERT_NE(file, nullptr);
  char text[64] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 16u);
  std::fclose(file);
  EXPECT_STREQ(text, "2\r\n3\r\n5\r\n7\r\n11\r\n");
  EXPECT_EQ(BytesFromText(GetProfileString(QStringLiteral("Search"), QStringLiteral("File"), "")),
            name);
}

}  // namespace
