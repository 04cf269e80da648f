// The main window's side of the jobs: their messages turned into calls on
// the window's thread, the two timers, and the search output.
#include <QByteArray>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "jobs/job_limits.h"
#include "output/queue_drain.h"
#include "platform/core/clock.h"
#include "platform/qt/message_box.h"
#include "resources/string_table.h"
#include "shell/main_dlg.h"

void CMainDlg::PostJobMessage(uint32_t msg) {
  // Queued for the window's thread; never waits (a worker may hold the
  // engine lock). Dropped by Qt if the window is gone by then. One waiting
  // output message serves every prime: a queued call per prime would pile
  // up faster than the window handles them on a fast search.
  if (msg == WM_SEARCH_OUTPUT && m_searchOutputPending.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this, msg] {
        // Cleared before the handler drains the queue, so a prime queued
        // during the drain posts again.
        if (msg == WM_SEARCH_OUTPUT) m_searchOutputPending = false;
        DispatchJobMessage(msg);
      },
      Qt::QueuedConnection);
}

intptr_t CMainDlg::SendJobMessage(uint32_t msg) {
  struct SendSlot {
    bool done = false;
    intptr_t result = 0;
  };
  // Shared with the queued call, which may outlive a sender that gave up.
  auto slot = std::make_shared<SendSlot>();
  {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (m_closing) return 0;
  }
  QMetaObject::invokeMethod(
      this,
      [this, slot, msg] {
        const intptr_t result = DispatchJobMessage(msg);
        {
          std::lock_guard<std::mutex> lock(m_sendMutex);
          slot->result = result;
          slot->done = true;
        }
        m_sendDone.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(m_sendMutex);
  m_sendDone.wait(lock, [&] { return slot->done || m_closing; });
  return slot->done ? slot->result : 0;
}

void CMainDlg::SetBenchTimer(uint32_t ms) {
  const uint32_t epoch = m_benchTimerEpoch.load();
  QMetaObject::invokeMethod(this, [this, ms, epoch] { StartBenchTimer(ms, epoch); },
                            Qt::QueuedConnection);
}

void CMainDlg::StartBenchTimer(uint32_t ms, uint32_t epoch) {
  if (epoch != m_benchTimerEpoch.load() || IsClosing()) return;
  m_benchTimer.start(static_cast<int>(std::min<uint32_t>(ms, INT_MAX)));
}

void CMainDlg::KillBenchTimer() {
  // Starts asked for before now are void.
  m_benchTimerEpoch.fetch_add(1);
  m_benchTimer.stop();
}

intptr_t CMainDlg::DispatchJobMessage(uint32_t msg) {
  // Once closing, the job's last messages are no longer handled.
  if (IsClosing()) return 0;
  switch (msg) {
    case WM_BENCH_UPDATE:
      return OnBenchUpdate();
    case WM_BENCH_DONE:
      return OnBenchDone();
    case WM_SEARCH_OUTPUT:
      return OnSearchOutput();
    case WM_SEARCH_DONE:
      return OnSearchDone();
    default:
      return 0;
  }
}

void CMainDlg::OnTimer(unsigned id) {
  uint32_t handedOut = 0;
  uint32_t calculations = 0;
  uint32_t primes = 0;
  if (id == 1) {
    // The clock is read after the counters: they wait for the engine lock,
    // under which a benchmark test sets its start time.
    if (m_jobKind == JOB_SEARCH) {
      m_engine.GetCounters(&handedOut, &calculations, &primes);
      const uint32_t now = timeGetTime();
      m_searchPage.ShowProgress(calculations, primes, ElapsedSince(m_testStartTime, now));
    } else if (m_jobKind == JOB_BENCH) {
      m_engine.GetCounters(&handedOut, &calculations, &primes);
      const uint32_t now = timeGetTime();
      m_benchPage.ShowProgress(calculations, primes, ElapsedSince(m_testStartTime, now),
                               ElapsedSince(m_jobStartTime, now));
    }
  } else if (id == BENCH_TIMER_ID) {
    m_engine.Stop();
    KillBenchTimer();
  }
}

intptr_t CMainDlg::OnBenchUpdate() {
  const uint32_t now = timeGetTime();
  uint32_t handedOut = 0;
  uint32_t calculations = 0;
  uint32_t primes = 0;
  const int ok = m_engine.GetCounters(&handedOut, &calculations, &primes);
  m_benchPage.ShowProgress(calculations, primes, now - m_testStartTime, now - m_jobStartTime);
  m_benchPage.AppendTestResult(calculations, primes, now - m_testStartTime);
  if (!ok) m_benchPage.AppendLog(m_overflowText);
  return 1;
}

intptr_t CMainDlg::OnBenchDone() {
  int aborted = 0;
  int error = 0;
  m_engine.GetFlags(&aborted, &error);
  if (!aborted) {
    m_benchPage.AppendScore(m_benchScore);
    if (m_engine.IsOverflow()) m_benchPage.AppendLog(m_overflowText);
  } else {
    m_benchPage.AppendLog(m_abortText);
  }
  KillBenchTimer();
  JoinJobThread();
  EnableRun();
  m_jobKind = JOB_NONE;
  if (m_startFailed) AfxMessageBox(IDS_JOB_START_FAILED, MB_OK);
  return 1;
}

bool CMainDlg::IsFileOutput() const {
  return m_outputMode == OUTPUT_FILE_NEW || m_outputMode == OUTPUT_FILE_APPEND;
}

const std::string& CMainDlg::TakeQueuedLines() {
  m_outputLines.clear();
  DrainOutputQueue(&m_outputQueue, DRAIN_EVERY_LINE, &m_outputLines);
  return m_outputLines;
}

bool CMainDlg::WriteOutputLines(const std::string& text) {
  if (text.empty() || m_outputFile.WriteLines(text)) return !m_outputFile.Failed();
  // The primes after a lost batch would leave a gap in the file: the search
  // ends here, as by Abort, and its end tells why.
  OnAbort();
  return false;
}

void CMainDlg::FinishOutputFile() {
  if (!m_outputFile.IsOpen()) return;
  // After the job thread has ended nothing is added any more; what the
  // queue still holds (at closing, its messages are no longer handled)
  // belongs in the file before it is closed.
  WriteOutputLines(TakeQueuedLines());
  if (!m_outputFile.Close()) m_outputFileFailed = true;
  if (m_outputFile.Failed()) m_outputFileFailed = true;
}

intptr_t CMainDlg::OnSearchOutput() {
  // Every waiting prime, oldest first, one per line, in one write: the
  // file only ever holds whole lines.
  if (IsFileOutput()) return WriteOutputLines(TakeQueuedLines()) ? 1 : 0;
  // The display shows the newest alone; the older ones were never queued.
  std::string text;
  const QueueDrain drain = m_outputMode == OUTPUT_DISPLAY ? DRAIN_NEWEST : DRAIN_NONE;
  if (DrainOutputQueue(&m_outputQueue, drain, &text) > 0) {
    m_searchPage.SetResultText(QString::fromLatin1(QByteArray::fromStdString(text)));
  }
  return 1;
}

intptr_t CMainDlg::OnSearchDone() {
  uint32_t handedOut = 0;
  uint32_t calculations = 0;
  uint32_t primes = 0;
  const int ok = m_engine.GetCounters(&handedOut, &calculations, &primes);
  int aborted = 0;
  int error = 0;
  m_engine.GetFlags(&aborted, &error);
  m_searchPage.ShowProgress(calculations, primes, ElapsedSince(m_testStartTime, timeGetTime()));
  FinishOutputFile();
  // A failed write ended the search as an abort does, also when the engine
  // had finished by then.
  const bool writeFailed = m_outputFileFailed;
  m_outputFileFailed = false;
  QString text = m_searchPage.GetResultText() + QStringLiteral("\r\n");
  if (aborted || writeFailed) {
    m_searchPage.SetResultText(text + m_abortText);
  } else if (!ok) {
    m_searchPage.SetResultText(text + m_overflowText);
  }
  JoinJobThread();
  EnableRun();
  m_jobKind = JOB_NONE;
  if (writeFailed) AfxMessageBox(IDS_FILE_WRITE_FAILED, MB_OK);
  if (m_startFailed) AfxMessageBox(IDS_JOB_START_FAILED, MB_OK);
  return 1;
}
