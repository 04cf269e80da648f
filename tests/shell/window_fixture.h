// What the window tests share: an empty settings store, message boxes
// answered and recorded, a screen-saver switch that records its calls, and
// the main window run modally with the case's steps inside its loop.
#pragma once

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/qt/edit.h"
#include "platform/qt/message_box.h"

class CMainDlg;
class QLineEdit;

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void ClearSettings();

  // Builds the window, runs it with DoModal and calls steps from inside its
  // modal loop; closes it with the Close button if the steps left it open.
  // Returns when the window's object has been destroyed.
  void RunWindow(const std::function<void(CMainDlg&)>& steps);

  // Waits, serving events, until done() holds; false after timeoutMs.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000);

  // Replaces an edit's text as a user does: all selected, then typed.
  static void Type(QLineEdit* edit, const QString& text);

  // Inputs of the Search page: start, count, odd only cleared, 1 thread,
  // the output choice and the file (as the Browse dialog leaves it).
  static void SetSearchInputs(CMainDlg& window, const QString& start, uint32_t count, int output,
                              const QString& file);
  // Inputs of the Benchmark page: mode radio, its target, tests, start bits
  // 0, threads.
  static void SetBenchInputs(CMainDlg& window, int mode, uint32_t target, uint32_t loops,
                             uint32_t threads = 1);

  static void ClickRun(CMainDlg& window);
  static void ClickAbort(CMainDlg& window);
  static void ClickClose(CMainDlg& window);
  static void ClickTab(CMainDlg& window, int index);
  // Run, then wait for the job's end message.
  static bool RunToEnd(CMainDlg& window);

  // The texts of the message boxes shown since the last call.
  std::vector<QString> TakeMessages();

  std::vector<MessageBoxRequest> m_boxes;
  std::vector<std::string> m_screenSaverCalls;
  bool m_windowDestroyed = false;
};
