/*
 * Drives the real main window for the tests by sending it mouse clicks and key presses. SetUp
 * clears the settings and diverts message boxes into a list. RunWindow then queues the case's
 * steps and enters the modal loop that runs them. The input helpers fill a page, RunToEnd starts a
 * job and waits until the window is idle, and TakeMessages hands over the recorded texts.
 */
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "platform/qt/profile.h"
#include "platform/qt/tab_control.h"
#include "shell/main_dlg.h"
#include "shell/screen_saver_switch.h"

namespace {

// Writes into a list it does not own, so the list must outlive the window; the fixture's member
// does.
class RecordingScreenSaver : public CScreenSaverSwitch {
 public:
  explicit RecordingScreenSaver(std::vector<std::string>* calls) : m_calls(calls) {}
  void TurnOff() override { m_calls->push_back("off"); }
  void TurnOn() override { m_calls->push_back("on"); }

 private:
  std::vector<std::string>* m_calls;
};

}  // namespace

void WindowFixture::SetUp() {
  ClearSettings();
  SetMessageBoxHandler([this](const MessageBoxRequest& request) {
    m_boxes.push_back(request);
    return IDOK;
  });
}

void WindowFixture::TearDown() {
  // The handler captures this fixture, so it must be gone before the fixture is destroyed.
  SetMessageBoxHandler({});
  ClearSettings();
}

void WindowFixture::ClearSettings() { ClearProfile(); }

void WindowFixture::RunWindow(const std::function<void(CMainDlg&)>& steps) {
  m_windowDestroyed = false;
  {
    CMainDlg window(nullptr, std::make_unique<RecordingScreenSaver>(&m_screenSaverCalls));
    // The zero timer fires only once DoModal serves events, so the steps find a running window. A
    // failed ASSERT in the steps returns from them alone, and the closing below still happens.
    QTimer::singleShot(0, &window, [&window, &steps] {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
      steps(window);
      if (window.isVisible()) ClickClose(window);
      // A page whose inputs are invalid keeps the window open.
      if (window.isVisible()) window.EndDialog(0);
    });
    window.DoModal();
  }
  // Set outside the block, after the window's destructor has run.
  m_windowDestroyed = true;
}

bool WindowFixture::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

void WindowFixture::Type(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  // Typing an empty text would send no key and leave the old text selected but in place.
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
  ASSERT_EQ(edit->text(), text);
}

void WindowFixture::SetSearchInputs(CMainDlg& window, const QString& start, uint32_t count,
                                    int output, const QString& file) {
  CSearchPage& page = window.SearchPage();
  Type(page.GetEdit(1020), start);
  Type(page.GetEdit(1021), QString::number(count));
  page.GetCheckBox(1048)->setChecked(false);
  page.GetComboBox(1029)->setCurrentIndex(output);
  page.SetDlgItemText(1025, file);
  Type(page.GetEdit(1027), QStringLiteral("1"));
}

void WindowFixture::SetBenchInputs(CMainDlg& window, int mode, uint32_t target, uint32_t loops,
                                   uint32_t threads) {
  CBenchPage& page = window.BenchPage();
  // Both tables are indexed by mode, which must be 0 to 2: mode 1 clicks radio 1049 and types into
  // edit 1051.
  const int radios[] = {1040, 1049, 1041};
  const int targets[] = {1004, 1051, 1038};
  QTest::mouseClick(page.GetRadioButton(radios[mode]), Qt::LeftButton);
  ASSERT_TRUE(page.GetRadioButton(radios[mode])->isChecked());
  Type(page.GetEdit(targets[mode]), QString::number(target));
  Type(page.GetEdit(1010), QString::number(loops));
  page.GetComboBox(1055)->setCurrentIndex(0);
  Type(page.GetEdit(1006), QString::number(threads));
  page.GetCheckBox(1035)->setChecked(false);
}

void WindowFixture::ClickRun(CMainDlg& window) {
  QTest::mouseClick(window.GetPushButton(1001), Qt::LeftButton);
}

void WindowFixture::ClickAbort(CMainDlg& window) {
  QTest::mouseClick(window.GetPushButton(1002), Qt::LeftButton);
}

void WindowFixture::ClickClose(CMainDlg& window) {
  QTest::mouseClick(window.GetPushButton(1003), Qt::LeftButton);
}

void WindowFixture::ClickTab(CMainDlg& window, int index) {
  QTabBar* bar = window.TabControl()->TabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

bool WindowFixture::RunToEnd(CMainDlg& window) {
  ClickRun(window);
  // Also true at once when the run was refused and no job started, so callers check the results or
  // messages too.
  return WaitFor([&window] { return window.JobKindNow() == JOB_NONE; });
}

std::vector<QString> WindowFixture::TakeMessages() {
  std::vector<QString> texts;
  for (const MessageBoxRequest& box : m_boxes) texts.push_back(box.text);
  m_boxes.clear();
  return texts;
}
