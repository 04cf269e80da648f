// The Benchmark tab: the inputs of a benchmark run (mode and its target,
// number of tests, start bits, worker threads, synchronise switch), four
// progress fields and the log with its copy and clear buttons. A child
// dialog of the main window built from template 130; it reads its inputs
// from the settings section "Bench" when created and writes them back when
// its window is destroyed. The log is not kept.
#pragma once

#include <QString>
#include <cstdint>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "platform/qt/dialog.h"

class CEdit;
class CMultiLineEdit;
class CUpDown;
class QComboBox;

class CBenchPage : public CDialog {
  Q_OBJECT
 public:
  explicit CBenchPage(QWidget* parent = nullptr);
  // Ends the window's life (SaveSettings) if that has not happened yet.
  ~CBenchPage() override;

  // The fields, as the last successful save-direction exchange (or the
  // start-up) left them. Until the page is created all are 0 and Type -1.
  uint32_t Thread() const { return m_thread; }
  uint32_t Loop() const { return m_loop; }  // number of tests, 0: no limit
  int Sync() const { return m_sync; }
  uint32_t CountC() const { return m_countC; }
  uint32_t CountT() const { return m_countT; }  // seconds
  int Type() const { return m_type; }           // a BenchMode
  uint32_t CountP() const { return m_countP; }

  // mode <- Type; returns the target of that mode: CountC for BENCH_CT,
  // CountP for BENCH_PT, CountT (seconds) for BENCH_TC, 0 for any other.
  uint32_t GetTarget(int& mode) const;
  // The start-bits list's selection times 256; 1024 when that exceeds 1024
  // as an unsigned number, which is the case when nothing is selected.
  uint32_t GetStartBits() const;

  // Enables the input row of mode (label, edit, spin, unit) and disables
  // the other two; any other mode changes nothing. Type is not changed.
  void ApplyMode(int mode);

  // The progress fields: counts as plain decimals, times as
  // "%02lu:%02u:%02u" (hours not wrapped at 24).
  void ShowProgress(uint32_t calculations, uint32_t primes, uint32_t elapsedMs,
                    uint32_t totalMs);

  // Appends text ("\r\n" for line breaks) at the end of the log, keeping
  // about its last 100 display lines: when the box displays more, its first
  // text line is dropped. The caret ends at the end, which is scrolled into
  // view.
  void AppendLog(const QString& text);
  // An empty line between two runs: "\r\n", unless the log is empty.
  void AppendSeparator();
  // "計算回数: %lu 回 (素数の数: %lu 個) / 経過時間: hh:mm:ss.hh\r\n".
  void AppendTestResult(uint32_t calculations, uint32_t primes, uint32_t elapsedMs);
  // "スコア: %lu\r\n".
  void AppendScore(uint32_t score);
  // The log's whole text, with "\r\n" line breaks.
  QString GetLogText() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter and Esc inside the page do nothing.
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;

 private:
  // The whole log to the clipboard as text; the log stays all selected.
  void OnCopy();
  void OnClear();
  void SaveSettings();

  // The controls bound by the data exchange.
  QComboBox* m_bitsList = nullptr;
  CUpDown* m_countPSpin = nullptr;
  CUpDown* m_countTSpin = nullptr;
  CUpDown* m_countCSpin = nullptr;
  CEdit* m_totalEdit = nullptr;
  CEdit* m_elapsedEdit = nullptr;
  CEdit* m_primesEdit = nullptr;
  CEdit* m_calculationsEdit = nullptr;
  CMultiLineEdit* m_logBox = nullptr;
  CUpDown* m_loopSpin = nullptr;
  CUpDown* m_threadSpin = nullptr;

  uint32_t m_thread = 0;
  uint32_t m_loop = 0;
  int m_sync = 0;
  uint32_t m_countC = 0;
  uint32_t m_countT = 0;
  int m_type = -1;
  uint32_t m_countP = 0;

  // Set once OnInitDialog has read the settings: only then are there
  // inputs to write back.
  bool m_settingsRead = false;
};
