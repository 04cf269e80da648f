// The window's life: the tab and position it starts with, what it stores
// when it ends, closing by every way (also while a job runs), Esc and Enter,
// the tab change that a page's invalid input refuses, and the screen saver.
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <climits>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "platform/qt/profile.h"
#include "platform/qt/tab_control.h"
#include "shell/main_dlg.h"
#include "window_fixture.h"

namespace {

// Counts every time a widget is shown.
class ShowCounter : public QObject {
 public:
  int shows = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    return false;
  }
};

class WindowLifeTest : public WindowFixture {};

TEST_F(WindowLifeTest, AStoredModeOutsideTheTabsOpensTheSearchTab) {
  for (int mode : {2, 7, -1}) {
    WriteProfileInt(QString(), QStringLiteral("Mode"), mode);
    RunWindow([&](CMainDlg& window) {
      EXPECT_EQ(window.TabControl()->GetCurSel(), JOB_SEARCH) << mode;
      EXPECT_TRUE(window.SearchPage().isVisible());
      EXPECT_FALSE(window.BenchPage().isVisible());
    });
  }
}

TEST_F(WindowLifeTest, ClosingOnTheBenchmarkTabReopensOnIt) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    EXPECT_TRUE(window.BenchPage().isVisible());
    EXPECT_FALSE(window.SearchPage().isVisible());
  });
  EXPECT_EQ(GetProfileInt(QString(), QStringLiteral("Mode"), -5), 1);
  RunWindow([&](CMainDlg& window) {
    EXPECT_EQ(window.TabControl()->GetCurSel(), JOB_BENCH);
    EXPECT_TRUE(window.BenchPage().isVisible());
    EXPECT_FALSE(window.SearchPage().isVisible());
  });
}

TEST_F(WindowLifeTest, TheStoredCornerIsWhereTheWindowComesBackOnTheWorkArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QRect client;
  QRect frame;
  RunWindow([&](CMainDlg& window) {
    client = window.geometry();
    frame = window.frameGeometry();
  });
  ASSERT_LT(frame.width(), area.width());
  // The offscreen platform draws a thin frame: client and window corners
  // differ, as under a window manager.
  const QPoint offset = client.topLeft() - frame.topLeft();
  const int right = area.x() + area.width();
  const int bottom = area.y() + area.height();
  struct Case {
    int x, y;
    QPoint expected;  // the client's corner
  };
  const Case cases[] = {
      {40, 30, {40, 30}},                                        // inside: kept
      {area.x() - 50, 30, QPoint(0, 30 - offset.y()) + offset},  // left of the area: 0
      {40, area.y() - 20, QPoint(40 - offset.x(), 0) + offset},  // above it: 0
      {right + 100, bottom + 100, QPoint(right - frame.width(), bottom - frame.height()) + offset},
      {INT_MAX, INT_MAX, QPoint(right - frame.width(), bottom - frame.height()) + offset},
      {INT_MIN, INT_MAX, QPoint(0, bottom - frame.height()) + offset},
      {0, 0, QPoint(0, 1) + offset},                           // (0, 0) is not used
      {-32000, -32000, QPoint(0, 1) + offset},                 // a minimised window's position
  };
  for (const Case& c : cases) {
    WriteProfileInt(QString(), QStringLiteral("PosX"), c.x);
    WriteProfileInt(QString(), QStringLiteral("PosY"), c.y);
    // Twice: what the first start stored brings the second one back there.
    for (int start = 0; start < 2; ++start) {
      RunWindow([&](CMainDlg& window) {
        EXPECT_EQ(window.geometry().topLeft(), c.expected) << c.x << "," << c.y;
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.x << "," << c.y;
      });
      EXPECT_EQ(GetProfileInt(QString(), QStringLiteral("PosX"), -1), c.expected.x());
      EXPECT_EQ(GetProfileInt(QString(), QStringLiteral("PosY"), -1), c.expected.y());
    }
  }
}

TEST_F(WindowLifeTest, EscDoesNothingAndEnterPressesRun) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), 10, OUTPUT_DISPLAY, QString());
    QCheckBox* ownControl = window.GetCheckBox(1054);
    QTest::keyClick(ownControl, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(ownControl, Qt::Key_Return);
    EXPECT_EQ(window.JobKindNow(), JOB_SEARCH);
    ASSERT_TRUE(WaitFor([&] { return window.JobKindNow() == JOB_NONE; }));
    EXPECT_EQ(window.SearchPage().GetResultText(), QStringLiteral("11"));
  });
}

TEST_F(WindowLifeTest, AnInvalidInputKeepsTheWindowOpenAtClose) {
  RunWindow([&](CMainDlg& window) {
    Type(window.SearchPage().GetEdit(1021), QStringLiteral("0"));
    ClickClose(window);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(TakeMessages().size(), 2u);
    Type(window.SearchPage().GetEdit(1021), QStringLiteral("5"));
    window.close();  // the title bar's close button and Alt+F4
    EXPECT_FALSE(window.isVisible());
  });
  // The page stored the inputs of the exchange at closing.
  EXPECT_EQ(GetProfileInt(QStringLiteral("Search"), QStringLiteral("Count"), -1), 5);
}

TEST_F(WindowLifeTest, AnInvalidInputOnThePageBeingLeftKeepsTheTab) {
  RunWindow([&](CMainDlg& window) {
    ShowCounter benchShows;
    window.BenchPage().installEventFilter(&benchShows);
    // The same kind of value on the hidden page does not matter.
    Type(window.BenchPage().GetEdit(1006), QStringLiteral("0"));
    Type(window.SearchPage().GetEdit(1021), QStringLiteral("0"));
    ClickTab(window, JOB_BENCH);
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(window.TabControl()->GetCurSel(), JOB_SEARCH);
    EXPECT_TRUE(window.SearchPage().isVisible());
    EXPECT_EQ(benchShows.shows, 0);

    Type(window.SearchPage().GetEdit(1021), QStringLiteral("10"));
    ClickTab(window, JOB_BENCH);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(window.TabControl()->GetCurSel(), JOB_BENCH);
    EXPECT_TRUE(window.BenchPage().isVisible());
    EXPECT_FALSE(window.SearchPage().isVisible());
    Type(window.BenchPage().GetEdit(1006), QStringLiteral("1"));
  });
}

TEST_F(WindowLifeTest, TheCheckBoxSwitchesTheScreenSaverAndClosingTurnsItOn) {
  RunWindow([&](CMainDlg& window) {
    QCheckBox* box = window.GetCheckBox(1054);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(m_screenSaverCalls, (std::vector<std::string>{"off", "on", "off"}));
  });
  EXPECT_EQ(m_screenSaverCalls, (std::vector<std::string>{"off", "on", "off", "on"}));
}

class CloseDuringJobTest : public WindowFixture {};

TEST_F(CloseDuringJobTest, CloseDuringASearchEndsTheWindow) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_DISPLAY, QString());
    ClickRun(window);
    ASSERT_TRUE(WaitFor([&] { return !window.SearchPage().GetResultText().isEmpty(); }));
    ClickClose(window);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_TRUE(m_windowDestroyed);
}

TEST_F(CloseDuringJobTest, CloseRightAfterRunEndsTheWindow) {
  RunWindow([&](CMainDlg& window) {
    SetSearchInputs(window, QStringLiteral("2"), SEARCH_COUNT_MAX, OUTPUT_NONE, QString());
    ClickRun(window);
    window.close();
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_TRUE(m_windowDestroyed);
}

TEST_F(CloseDuringJobTest, CloseDuringATimedBenchmarkEndsTheWindow) {
  RunWindow([&](CMainDlg& window) {
    ClickTab(window, JOB_BENCH);
    SetBenchInputs(window, BENCH_TC, 3600, 0, 2);
    ClickRun(window);
    ASSERT_TRUE(WaitFor([&] { return window.BenchPage().GetDlgItemText(1014) != QStringLiteral("0"); }));
    ClickClose(window);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_TRUE(m_windowDestroyed);
}

TEST_F(CloseDuringJobTest, CloseWhileTheBenchmarkSendsItsUpdatesEndsTheWindow) {
  // Endless one-prime tests: the job sends an update every few moments, so
  // Close comes while it waits for one, or between two tests.
  for (int round = 0; round < 5; ++round) {
    RunWindow([&](CMainDlg& window) {
      ClickTab(window, JOB_BENCH);
      SetBenchInputs(window, BENCH_PT, 1, 0);
      ClickRun(window);
      ASSERT_TRUE(WaitFor([&] { return window.BenchPage().GetLogText().count(QStringLiteral("\r\n")) > 3 * (round + 1); }));
      ClickClose(window);
      EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(m_windowDestroyed);
  }
}

}  // namespace
