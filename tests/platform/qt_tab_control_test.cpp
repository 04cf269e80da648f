// The tab control: the owner may refuse a change before it happens, by the
// mouse, the arrow keys or Ctrl+Tab; a refused change shows nothing of the
// other page, a permitted one is announced once; SetCurSel announces nothing.
#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/data_exchange.h"
#include "platform/qt/dialog.h"
#include "platform/qt/edit.h"
#include "platform/qt/message_box.h"
#include "platform/qt/tab_control.h"

namespace {

// Counts every time a widget is shown.
class ShowCounter : public QObject {
 public:
  // A running count also catches a page that is shown and hidden again at once, which a look at
  // isVisible afterwards would miss.
  int shows = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    // False passes the event on, so watching does not change how the widget behaves.
    return false;
  }
};

// Stands in for the owner of a tab control: it answers the question asked before a change and
// swaps two pages when the change is announced. Changes are refused unless a test sets allow.
class TabControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    // The window owns the control and the pages as their parent, so nothing here deletes them.
    tabs = new CTabCtrl(&window);
    tabs->setGeometry(10, 10, 380, 280);
    tabs->InsertItem(0, QStringLiteral("検索"));
    tabs->InsertItem(1, QStringLiteral("ベンチマーク"));
    // The pages are the window's children, as the owner places them.
    for (QWidget*& page : pages) {
      page = new QWidget(&window);
      // The display rectangle is in the window's coordinates, which suits the pages as siblings of
      // the control.
      page->setGeometry(tabs->GetDisplayRect());
      // An explicit hide is needed: window.show() would otherwise show the child too, and
      // secondShows would start at 1.
      page->hide();
    }
    pages[0]->show();
    pages[1]->installEventFilter(&secondShows);
    // Runs before the selection moves; the count lets tests tell a refused change from one that
    // was never asked about.
    tabs->SetSelChangingHandler([this] {
      ++asked;
      return allow;
    });
    QObject::connect(tabs, &CTabCtrl::selChanged, &window, [this](int index) {
      // With two pages, 1 - index is the page being left: for index 1, page 0 is hidden and page 1
      // shown.
      pages[1 - index]->hide();
      pages[index]->show();
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // In the tab bar's own coordinates, so clicks using it must be sent to TabBar() and not to the
  // control.
  QPoint TabCentre(int index) const { return tabs->TabBar()->tabRect(index).center(); }

  QWidget window;
  CTabCtrl* tabs = nullptr;
  QWidget* pages[2] = {nullptr, nullptr};
  ShowCounter secondShows;
  bool allow = false;
  int asked = 0;
};

TEST_F(TabControlTest, ARefusedClickKeepsTheTabAndNeverShowsTheOtherPage) {
  QSignalSpy changed(tabs, &CTabCtrl::selChanged);
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier, TabCentre(1));
  QTest::mouseDClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier, TabCentre(1));
  // Only a lower bound: how often a double click asks is left open, as long as nothing changes.
  EXPECT_GE(asked, 1);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(tabs->TabBar()->currentIndex(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(secondShows.shows, 0);
  EXPECT_TRUE(pages[0]->isVisible());
}

TEST_F(TabControlTest, ARefusedKeyKeepsTheTab) {
  QSignalSpy changed(tabs, &CTabCtrl::selChanged);
  QTabBar* bar = tabs->TabBar();
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_Right);
  QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
  // Sent to the page, which is not inside the control, so Ctrl+Tab has to work from there as well.
  QTest::keyClick(pages[0], Qt::Key_Tab, Qt::ControlModifier);
  // One question for each key: with every change refused, tab 0 stays current and each key tries
  // to leave it again.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(secondShows.shows, 0);
}

// Three changes in all: the click goes from 0 to 1, Left from 1 to 0, and Ctrl+Shift+Tab wraps
// from 0 back to 1. The second click on tab 1 and the second Left add nothing to either count.
TEST_F(TabControlTest, APermittedChangeIsAnnouncedOnce) {
  allow = true;
  QSignalSpy changed(tabs, &CTabCtrl::selChanged);
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier, TabCentre(1));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(pages[1]->isVisible());
  EXPECT_FALSE(pages[0]->isVisible());

  // A click on the tab already selected asks nothing.
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier, TabCentre(1));
  EXPECT_EQ(asked, 1);

  // The keys: Left goes back, Left again has nowhere to go, Ctrl+Tab wraps.
  tabs->TabBar()->setFocus();
  QTest::keyClick(tabs->TabBar(), Qt::Key_Left);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  QTest::keyClick(tabs->TabBar(), Qt::Key_Left);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  QTest::keyClick(tabs->TabBar(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(asked, 3);
}

TEST_F(TabControlTest, SetCurSelChangesQuietly) {
  QSignalSpy changed(tabs, &CTabCtrl::selChanged);
  // The result is the index selected before, here 0; an index out of range, such as 5 with two
  // tabs, gives -1 and leaves the selection alone.
  EXPECT_EQ(tabs->SetCurSel(1), 0);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(tabs->SetCurSel(5), -1);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(changed.count(), 0);
  // The handler would have refused, so the program's own change goes past the question as well as
  // the signal.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(tabs->GetItemCount(), 2);
}

TEST_F(TabControlTest, TheDisplayAreaLiesBelowTheTabsInsideTheControl) {
  const QRect area = tabs->GetDisplayRect();
  const QRect control = tabs->geometry();
  EXPECT_TRUE(control.contains(area)) << area.x() << "," << area.y();
  EXPECT_GE(area.top(), control.top() + tabs->TabBar()->height());
  // The 20 pixels are slack for the control's frame and margins, whose size depends on the style.
  EXPECT_GT(area.width(), control.width() - 20);
  EXPECT_GT(area.height(), control.height() - tabs->TabBar()->height() - 20);
  // Without a handler every change is allowed.
  tabs->SetSelChangingHandler({});
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier, TabCentre(1));
  EXPECT_EQ(tabs->GetCurSel(), 1);
}

// A window with a tab control and two pages whose number must be 1 to 9:
// leaving a page runs its exchange, as the main window does.
const DialogTemplate kWindow{
    920, "窓", "ＭＳ Ｐゴシック", 9, 160, 120, false,
    {{70, ControlKind::TabControl, "", {}, 5, 5, 150, 110, STYLE_NONE}},
    false};
// Number 71 ties this edit to DDX_Text in NumberPage and to the GetEdit and SetDlgItemText calls
// in the test.
const DialogTemplate kNumberPage{
    921, "", "ＭＳ Ｐゴシック", 9, 140, 80, true,
    {{71, ControlKind::Edit, "", {}, 5, 5, 50, 14, STYLE_DIGITS_ONLY}},
    false};

class NumberPage : public CDialog {
 public:
  NumberPage() : CDialog(&kNumberPage) {}
  uint32_t number = 5;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    // The order matters: the text is first read into number, and the range check then judges that
    // new value.
    DDX_Text(dx, 71, number);
    DDV_MinMaxUInt(dx, number, 1, 9);
  }
};

// Leaving a page runs UpdateData on it, and a false result refuses the change. With "12" the range
// 1 to 9 fails: one message appears, tab 0 stays, and the edit gets the focus with its text
// selected. With "3" the exchange succeeds, number becomes 3 and the pages are swapped.
TEST(TabControlWithPages, AFailingExchangeKeepsItsPageAndFocusesTheControl) {
  std::vector<QString> messages;
  SetMessageBoxHandler([&](const MessageBoxRequest& request) {
    messages.push_back(request.text);
    return IDOK;
  });
  CDialog window(&kWindow);
  CTabCtrl* tabs = window.GetTabCtrl(70);
  tabs->InsertItem(0, QStringLiteral("検索"));
  tabs->InsertItem(1, QStringLiteral("ベンチマーク"));
  NumberPage pages[2];
  ShowCounter secondShows;
  for (NumberPage& page : pages) {
    ASSERT_TRUE(page.Create(&window));
    page.setGeometry(tabs->GetDisplayRect());
  }
  pages[1].installEventFilter(&secondShows);
  // The question comes before the selection moves, so GetCurSel still names the page being left,
  // and only that page is exchanged.
  tabs->SetSelChangingHandler([&] { return pages[tabs->GetCurSel()].UpdateData(true); });
  QObject::connect(tabs, &CTabCtrl::selChanged, &window, [&](int index) {
    pages[1 - index].hide();
    pages[index].show();
  });
  pages[0].show();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  CEdit* edit = pages[0].GetEdit(71);
  edit->setFocus();
  // Selected so that typing replaces the 5; otherwise the digits would be added to it.
  edit->selectAll();  // the loaded "5"
  QTest::keyClicks(edit, "12");
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier,
                    tabs->TabBar()->tabRect(1).center());
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(secondShows.shows, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("1 から 9 までの整数を入力してください。"));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  // The selection left by the failed check is what lets the "3" below replace "12" instead of
  // extending it.
  EXPECT_EQ(edit->selectedText(), QStringLiteral("12"));

  // Typed over the selection, the page may be left; the other page's own
  // value is not asked.
  QTest::keyClicks(edit, "3");
  // An empty text is no number from 1 to 9, so exchanging this page too would bring up a second
  // message; the count below stays at 1.
  pages[1].SetDlgItemText(71, QString());
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, Qt::NoModifier,
                    tabs->TabBar()->tabRect(1).center());
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(pages[0].number, 3u);
  EXPECT_TRUE(pages[1].isVisible());
  EXPECT_FALSE(pages[0].isVisible());
  EXPECT_EQ(messages.size(), 1u);
  // The handler refers to the local messages, so it must be gone before this function returns.
  SetMessageBoxHandler({});
}

}  // namespace
