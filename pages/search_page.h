// The Search tab: the inputs of a prime search (start value, number of
// candidates, odd numbers only, output choice and file, worker threads,
// test accuracy), three progress fields and the result box. A child dialog
// of the main window built from template 129; it reads its inputs from the
// settings section "Search" when created and writes them back when its
// window is destroyed.
#pragma once

#include <QString>
#include <cstdint>

#include "jobs/job_limits.h"
#include "platform/qt/dialog.h"

class CEdit;
class CMultiLineEdit;
class CUpDown;
class QComboBox;

class CSearchPage : public CDialog {
  Q_OBJECT
 public:
  explicit CSearchPage(QWidget* parent = nullptr);
  // Ends the window's life (SaveSettings) if that has not happened yet.
  ~CSearchPage() override;

  // The fields, as the last successful save-direction exchange (or the
  // start-up) left them. Until the page is created the texts are empty, the
  // numbers and OddOnly 0 and Accuracy -1.
  const QString& StartValue() const { return m_startValue; }
  uint32_t Count() const { return m_count; }
  int OddOnly() const { return m_oddOnly; }
  const QString& File() const { return m_file; }
  uint32_t Thread() const { return m_thread; }
  // Index into "低", "中", "高"; the search runs Accuracy() + 4 rounds.
  int Accuracy() const { return m_accuracy; }

  // The output list's selection, an OutputMode, or -1 when none is selected.
  int GetOutputMode() const;

  // The progress fields: the counts as plain decimals, the time as
  // "%02lu:%02u:%02u" (hours not wrapped at 24).
  void ShowProgress(uint32_t calculations, uint32_t primes, uint32_t elapsedMs);

  // The whole text of the result box. Line breaks are written and read back
  // as "\r\n", so GetResultText() returns what SetResultText() was given
  // (a lone "\n" comes back as "\r\n").
  void SetResultText(const QString& text);
  QString GetResultText() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter and Esc inside the page do nothing.
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;

 private:
  void OnBrowse();
  void SaveSettings();

  // The controls bound by the data exchange.
  CMultiLineEdit* m_resultBox = nullptr;
  CUpDown* m_threadSpin = nullptr;
  CUpDown* m_countSpin = nullptr;
  CEdit* m_elapsedEdit = nullptr;
  CEdit* m_primesEdit = nullptr;
  CEdit* m_calculationsEdit = nullptr;
  QComboBox* m_outputList = nullptr;

  QString m_startValue;
  uint32_t m_count = 0;
  int m_oddOnly = 0;
  QString m_file;
  uint32_t m_thread = 0;
  int m_accuracy = -1;

  // Set once OnInitDialog has read the settings: only then are there
  // inputs to write back.
  bool m_settingsRead = false;
};
