// Where the focus is at start and around a job, and what Enter does then:
// the tab control has it first, Run gives it to the tab control (never to
// Abort) and gets it back at the end, and Enter never ends a job.
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "platform/qt/tab_control.h"
#include "shell/main_dlg.h"
#include "window_fixture.h"

namespace {

class WindowFocusTest : public WindowFixture {};

TEST_F(WindowFocusTest, AtStartTheTabControlHasTheFocus) {
  RunWindow([&](CMainDlg& window) {
    ASSERT_EQ(window.focusWidget(), window.TabControl()->TabBar());
    // Space there ticks nothing.
    QTest::keyClick(window.focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(window.GetCheckBox(1054)->isChecked());
  });
  EXPECT_EQ(m_screenSaverCalls, std::vector<std::string>{"on"});  // only the one of closing
}

struct FocusCase {
  int tab;
  bool endsOnItsOwn;  // else it runs until Space on Abort ends it
};

class JobFocusTest : public WindowFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(JobFocusTest, EnterDuringAJobDoesNothingAndTheFocusReturnsToRun) {
  const FocusCase& c = GetParam();
  RunWindow([&](CMainDlg& window) {
    if (c.tab == JOB_BENCH) {
      ClickTab(window, JOB_BENCH);
      SetBenchInputs(window, BENCH_TC, 3600, 0, 2);
    } else {
      SetSearchInputs(window, QStringLiteral("2"), c.endsOnItsOwn ? 10 : SEARCH_COUNT_MAX, OUTPUT_NONE, QString());
    }
    QPushButton* run = window.GetPushButton(1001);
    QPushButton* abort = window.GetPushButton(1002);
    run->setFocus();
    QTest::keyClick(run, Qt::Key_Space);
    ASSERT_EQ(window.JobKindNow(), c.tab);
    if (!c.endsOnItsOwn) {
      EXPECT_EQ(window.focusWidget(), window.TabControl()->TabBar());
      // Enter where the focus went, and on a focused Abort, leave the job alone.
      QTest::keyClick(window.focusWidget(), Qt::Key_Return);
      QTest::keyClick(window.focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
      abort->setFocus();
      QTest::keyClick(abort, Qt::Key_Return);
      EXPECT_FALSE(window.IsAbortRequested());
      EXPECT_EQ(window.JobKindNow(), c.tab);
      // Space on it aborts.
      QTest::keyClick(abort, Qt::Key_Space);
      EXPECT_TRUE(window.IsAbortRequested());
    }
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    EXPECT_EQ(window.focusWidget(), run);
    // Enter runs again.
    QTest::keyClick(run, Qt::Key_Return);
    EXPECT_EQ(window.JobKindNow(), c.tab);
    ClickAbort(window);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
  });
}

INSTANTIATE_TEST_SUITE_P(SearchAndBenchmark, JobFocusTest,
                         ::testing::Values(FocusCase{JOB_SEARCH, false}, FocusCase{JOB_BENCH, false},
                                           FocusCase{JOB_SEARCH, true}));

}  // namespace
