// A benchmark through the window: each mode with two tests ends in the
// header, one result line per test and the score; an abort logs the abort
// line instead of the score; a new run is set apart by an empty line.
#include <QPushButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "platform/core/clock.h"
#include "platform/core/thread.h"
#include "platform/qt/tab_control.h"
#include "shell/main_dlg.h"
#include "window_fixture.h"

namespace {

const char* const kResultLine =
    "計算回数: [0-9]+ 回 \\(素数の数: [0-9]+ 個\\) / 経過時間: [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}\r\n";

struct BenchCase {
  int mode;
  uint32_t target;
  const char* header;
  const char* countsOfEachTest;  // what each result line starts with
};

class BenchRunTest : public WindowFixture, public ::testing::WithParamInterface<BenchCase> {};

TEST_P(BenchRunTest, TwoTestsEndInTheirLinesAndTheScore) {
  const BenchCase& c = GetParam();
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    ASSERT_EQ(window.TabControl()->GetCurSel(), JOB_BENCH);
    SetBenchInputs(window, c.mode, c.target, 2);
    ASSERT_TRUE(RunToEnd(window));
    const QString log = window.BenchPage().GetLogText();
    const QString pattern = QStringLiteral("^") + QString::fromUtf8(c.header) + QStringLiteral("\r\n(") +
                            QString::fromUtf8(c.countsOfEachTest) + QStringLiteral(".*\r\n){2}スコア: [0-9]+\r\n$");
    EXPECT_TRUE(QRegularExpression(pattern).match(log).hasMatch()) << log.toStdString();
    const QRegularExpression resultLine(QString::fromUtf8(kResultLine));
    EXPECT_EQ(log.count(resultLine), 2) << log.toStdString();
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
    EXPECT_FALSE(window.IsBenchTimerActive());
  });
}

INSTANTIATE_TEST_SUITE_P(
    EachMode, BenchRunTest,
    ::testing::Values(BenchCase{BENCH_CT, 300, "テスト: CT300-B0-T1", "計算回数: 300 回"},
                      BenchCase{BENCH_PT, 20, "テスト: PT20-B0-T1", "計算回数: [0-9]+ 回 \\(素数の数: 20 個\\)"},
                      BenchCase{BENCH_TC, 1, "テスト: TC1-B0-T1", "計算回数: [0-9]+ 回 .*経過時間: 00:00:01"}));

class BenchAbortTest : public WindowFixture {};

TEST_F(BenchAbortTest, AbortLogsTheAbortLineAndNoScore) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_CT, BENCH_COUNT_C_MAX, 3, 2);
    ClickRun(window);
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    const QString log = window.BenchPage().GetLogText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("テスト: CT2147483647-B0-T2\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("中止しました。\r\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("スコア")));
    EXPECT_LE(log.count(QRegularExpression(QString::fromUtf8(kResultLine))), 1);
  });
}

TEST_F(BenchAbortTest, AbortOfATimedTestKillsItsTimeLimit) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_TC, 3600, 0);
    ClickRun(window);
    ASSERT_TRUE(WaitFor([&] { return window.IsBenchTimerActive(); }));
    ClickAbort(window);
    EXPECT_FALSE(window.IsBenchTimerActive());
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    EXPECT_FALSE(window.IsBenchTimerActive());
    EXPECT_TRUE(window.BenchPage().GetLogText().endsWith(QStringLiteral("中止しました。\r\n")));
  });
}

TEST_F(BenchAbortTest, ASecondRunIsSetApartAndRunWhileRunningDoesNothing) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_CT, 200, 1);
    ASSERT_TRUE(RunToEnd(window));
    SetBenchInputs(window, BENCH_TC, 3600, 0);
    ClickRun(window);
    EXPECT_FALSE(window.GetPushButton(1001)->isEnabled());
    // Neither the button nor Enter starts a second job.
    ClickRun(window);
    QTest::keyClick(window.GetCheckBox(1054), Qt::Key_Return);
    EXPECT_EQ(window.JobKindNow(), JOB_BENCH);
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    const QString log = window.BenchPage().GetLogText();
    EXPECT_EQ(log.count(QStringLiteral("テスト: ")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\n\r\nテスト: TC3600-B0-T1\r\n"))) << log.toStdString();
  });
}

TEST_F(BenchAbortTest, AJobThreadThatCannotBeCreatedIsReportedAndTheWindowIsIdle) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_CT, 100, 1);
    FailThreadCreationAfter(0);
    ClickRun(window);
    FailThreadCreationAfter(-1);
    EXPECT_EQ(window.JobKindNow(), JOB_NONE);
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_TRUE(window.BenchPage().GetLogText().contains(QStringLiteral("スコア: ")));
  });
  const std::vector<QString> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("ジョブを開始できませんでした。"));
}

// The job thread runs but the engine cannot start the workers of the first
// test: the window says so.
TEST_F(BenchAbortTest, AnEngineThatCannotStartIsReported) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_CT, 100, 1, 2);
    FailThreadCreationAfter(2);  // the job thread and one worker of two
    ASSERT_TRUE(RunToEnd(window));
    FailThreadCreationAfter(-1);
    EXPECT_TRUE(window.GetPushButton(1001)->isEnabled());
  });
  const std::vector<QString> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("ジョブを開始できませんでした。"));
}

// A test's start time that the progress timer finds later than its own
// reading of the clock (the job set it in between) shows as no time, not as
// the clock's wrap-around.
TEST_F(BenchAbortTest, AStartLaterThanTheClockShowsNoTime) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_TC, 3600, 0, 1);
    ClickRun(window);
    CBenchPage& page = window.BenchPage();
    // A second into the test, so that a redraw to no time is seen.
    ASSERT_TRUE(WaitFor([&] {
      const QString shown = page.GetDlgItemText(1017);
      return !shown.isEmpty() && shown != QStringLiteral("00:00:00");
    }));
    // The test runs for an hour: the job does not set the time again.
    window.m_testStartTime = timeGetTime() + 60000;
    // Timer 1 redraws once a second: a few redraws are plenty.
    EXPECT_TRUE(WaitFor([&] { return page.GetDlgItemText(1017) == QStringLiteral("00:00:00"); },
                        10000))
        << page.GetDlgItemText(1017).toStdString();
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
  });
}

}  // namespace
