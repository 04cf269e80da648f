// The main window: a tab control with the Search and Benchmark pages, the
// screen-saver check box and the buttons Run, Abort and Close. It owns the
// pages, the engine, the job parameters, the output queue and the search
// output file, runs one job thread at a time and is the target of the jobs'
// messages and of their time limit.
//
// The window's buttons, tabs, placement and closing are in main_dlg.cpp; the
// handlers of the jobs' messages and timers and the search output in
// main_dlg_jobs.cpp.
#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "jobs/job_host.h"
#include "output/line_file.h"
#include "pages/bench_page.h"
#include "pages/search_page.h"
#include "platform/core/thread.h"
#include "platform/qt/dialog.h"
#include "shell/screen_saver_switch.h"

class CTabCtrl;
class QPushButton;

// Which job the window serves; the job values equal their pages' tab indices.
enum JobKind { JOB_NONE = -1, JOB_SEARCH = 0, JOB_BENCH = 1 };

class CMainDlg : public CDialog, public CJobWindow, public CJobHost {
  Q_OBJECT

 public:
  // screenSaver: the switch behind the check box; the desktop's by default.
  explicit CMainDlg(QWidget* parent = nullptr,
                    std::unique_ptr<CScreenSaverSwitch> screenSaver = nullptr);
  // Ends a job thread that is still there before the engine goes.
  ~CMainDlg() override;

  // The header line of a benchmark run in the log.
  static std::string FormatTestHeader(int mode, uint32_t target, uint32_t bits, uint32_t threads,
                                      int sync);

  // CJobWindow, from the job and worker threads.
  void PostJobMessage(uint32_t msg) override;
  intptr_t SendJobMessage(uint32_t msg) override;
  void SetBenchTimer(uint32_t ms) override;

  // For tests: the pages, the tabs and the state.
  CSearchPage& SearchPage() { return m_searchPage; }
  CBenchPage& BenchPage() { return m_benchPage; }
  CTabCtrl* TabControl() const { return m_tab; }
  int JobKindNow() const { return m_jobKind; }
  bool IsBenchTimerActive() const { return m_benchTimer.isActive(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // The OK and Cancel commands never close the window: Enter presses Run
  // (the default button) and Esc does nothing.
  void OnOK() override {}
  void OnCancel() override {}
  // The title bar's close button and Alt+F4 act as Close.
  void OnClose() override { OnCloseButton(); }
  void OnDestroy() override;

  void showEvent(QShowEvent* event) override;
  // Right-click on the window: the about box entry, as there is no system
  // menu to put it in.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The pages answer a right-click themselves; on their background it
  // shows the window's menu instead. Enter on Abort is dropped here.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage(int index);
  bool OnSelChangingTab();
  void OnSelChangeTab(int index);
  void OnRun();
  void RunSearch();
  void RunBench();
  bool OpenOutputFile(const QString& name);
  // Starts proc on the job thread; on failure reports it and returns to idle.
  bool StartJobThread(ThreadProc proc);
  // Run disabled while a job starts or runs, without handing the focus to
  // Abort; enabled again with the focus back on it if it had it.
  void DisableRun();
  void EnableRun();
  // Joins the job thread once it has ended; nothing when there is none.
  void JoinJobThread();
  void OnAbort();
  void OnCloseButton();
  void OnScreenSaverOff();
  void OnShowWindow();
  void OnSysCommand(unsigned id);
  void ShowWindowMenu(const QPoint& globalPos);

  // From now on sent messages fail at once and job messages are dropped.
  void BeginClosing();
  bool IsClosing();
  // Aborts the job and joins its thread, repeating the abort while waiting.
  void EndJobThread();

  // main_dlg_jobs.cpp
  intptr_t DispatchJobMessage(uint32_t msg);
  void OnTimer(unsigned id);
  intptr_t OnBenchUpdate();
  intptr_t OnBenchDone();
  intptr_t OnSearchOutput();
  intptr_t OnSearchDone();
  // The search output file: the queued primes as CR LF lines; writing them
  // (a failure aborts the search); and, once the job thread has ended, the
  // rest of the queue written and the file closed.
  bool IsFileOutput() const;
  const std::string& TakeQueuedLines();
  bool WriteOutputLines(const std::string& text);
  void FinishOutputFile();
  // Timer 2, on the window's thread. A start asked for under an older
  // epoch (before an Abort or the end of the job) is dropped.
  void StartBenchTimer(uint32_t ms, uint32_t epoch);
  void KillBenchTimer();

  QPushButton* m_runButton = nullptr;
  CTabCtrl* m_tab = nullptr;
  QIcon m_icon;
  QString m_abortText;
  QString m_overflowText;
  bool m_firstShow = true;
  bool m_focusParked = false;  // Run had the focus when the job started
  CDialog* m_pages[2] = {nullptr, nullptr};
  CBenchPage m_benchPage;
  CSearchPage m_searchPage;
  int m_outputMode = -1;  // an OutputMode, -1 when the list had no selection
  CLineFile m_outputFile;
  std::string m_outputLines;  // the batch being written; its buffer takes turns with the queue's
  bool m_outputFileFailed = false;  // a write or the close failed; told at the search's end
  int m_jobKind = JOB_NONE;

  ThreadHandle m_jobThread = nullptr;
  QTimer m_progressTimer;  // timer 1
  QTimer m_benchTimer;     // timer 2
  std::atomic<uint32_t> m_benchTimerEpoch{0};
  // A WM_SEARCH_OUTPUT is queued and not yet handled: a worker's post then
  // adds nothing, since the handler drains every prime queued up to then.
  std::atomic<bool> m_searchOutputPending{false};
  std::unique_ptr<CScreenSaverSwitch> m_screenSaver;

  // Sent messages: the sender waits until its handler ran or the window
  // began closing.
  std::mutex m_sendMutex;
  std::condition_variable m_sendDone;
  bool m_closing = false;
};
