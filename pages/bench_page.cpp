/*
 * Keeps the benchmark inputs in members, shows progress and maintains a bounded log. OnInitDialog
 * loads the members from the settings and UpdateData(false) shows them; later exchanges through
 * DoDataExchange carry edits back, and OnDestroy stores the result. The start bits are the
 * exception: they have no member and are read from the list on demand. Log methods build their
 * text and pass it through AppendLog, which does the trimming and scrolling.
 */
#include "pages/bench_page.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTextCursor>

#include "jobs/report_format.h"
#include "pages/box_text.h"
#include "pages/display_lines.h"
#include "pages/log_window.h"
#include "pages/page_control_ids.h"
#include "pages/page_settings.h"
#include "platform/qt/data_exchange.h"
#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/profile.h"
#include "platform/qt/up_down.h"
#include "resources/dialog_template.h"

namespace {

const QString kSection = QStringLiteral("Bench");

// The input row of each mode, in the order the rows are set.
constexpr int kModeRows[3][4] = {
    {IDC_BENCH_COUNT_C_LABEL, IDC_BENCH_COUNT_C, IDC_BENCH_COUNT_C_SPIN, IDC_BENCH_COUNT_C_UNIT},
    {IDC_BENCH_COUNT_P_LABEL, IDC_BENCH_COUNT_P, IDC_BENCH_COUNT_P_SPIN, IDC_BENCH_COUNT_P_UNIT},
    {IDC_BENCH_COUNT_T_LABEL, IDC_BENCH_COUNT_T, IDC_BENCH_COUNT_T_SPIN, IDC_BENCH_COUNT_T_UNIT},
};

// A control that is missing from the page is skipped.
void SetSpinRange(CDialog* page, int id, uint32_t min, uint32_t max) {
  if (CUpDown* spin = page->GetUpDown(id)) spin->SetRange32(int(min), int(max));
}

}  // namespace

CBenchPage::CBenchPage(QWidget* parent) : CDialog(IDD_BENCH_PAGE, parent) {
  ConnectClicked(IDC_BENCH_COPY, &CBenchPage::OnCopy);
  ConnectClicked(IDC_BENCH_CLEAR, &CBenchPage::OnClear);
  // A click only switches the enabled row. m_type keeps its old value until the next exchange
  // reads the radio buttons, so GetTarget does not follow the click by itself.
  ConnectClicked(IDC_BENCH_MODE_CT, [this] { ApplyMode(BENCH_CT); });
  ConnectClicked(IDC_BENCH_MODE_PT, [this] { ApplyMode(BENCH_PT); });
  ConnectClicked(IDC_BENCH_MODE_TC, [this] { ApplyMode(BENCH_TC); });
  // The log only grows at its end; an undo history would keep every
  // dropped line.
  if (CMultiLineEdit* log = GetMultiLineEdit(IDC_BENCH_LOG)) log->setUndoRedoEnabled(false);
}

// Called here and not left to the base destructor: by then this class's part is gone, and a
// virtual call would no longer reach this OnDestroy, which saves the settings.
CBenchPage::~CBenchPage() { DestroyWindow(); }

bool CBenchPage::OnInitDialog() {
  CDialog::OnInitDialog();

  m_countC = uint32_t(ReadSettingInt(kSection, "CountC", int(BENCH_COUNT_C_MIN),
                                     int(BENCH_COUNT_C_MAX), int(BENCH_COUNT_C_DEFAULT)));
  SetSpinRange(this, IDC_BENCH_COUNT_C_SPIN, BENCH_COUNT_C_MIN, BENCH_COUNT_C_MAX);
  m_countP = uint32_t(ReadSettingInt(kSection, "CountP", int(BENCH_COUNT_P_MIN),
                                     int(BENCH_COUNT_P_MAX), int(BENCH_COUNT_P_DEFAULT)));
  SetSpinRange(this, IDC_BENCH_COUNT_P_SPIN, BENCH_COUNT_P_MIN, BENCH_COUNT_P_MAX);
  m_countT = uint32_t(ReadSettingInt(kSection, "CountT", int(BENCH_COUNT_T_MIN),
                                     int(BENCH_COUNT_T_MAX), int(BENCH_COUNT_T_DEFAULT)));
  SetSpinRange(this, IDC_BENCH_COUNT_T_SPIN, BENCH_COUNT_T_MIN, BENCH_COUNT_T_MAX);
  m_type = ReadSettingInt(kSection, "Type", BENCH_TYPE_MIN, BENCH_TYPE_MAX, BENCH_TYPE_DEFAULT);
  // No click happens at start-up, so the row of the stored mode has to be enabled here.
  ApplyMode(m_type);
  m_loop = uint32_t(ReadSettingInt(kSection, "Loop", int(BENCH_LOOP_MIN), int(BENCH_LOOP_MAX),
                                   int(BENCH_LOOP_DEFAULT)));
  SetSpinRange(this, IDC_BENCH_LOOP_SPIN, BENCH_LOOP_MIN, BENCH_LOOP_MAX);
  if (QComboBox* list = GetComboBox(IDC_BENCH_BITS)) {
    // The page fills the list itself: item i stands for i * 256 bits.
    list->clear();
    for (uint32_t bits = BENCH_BIT_MIN; bits <= BENCH_BIT_MAX; bits += BENCH_BIT_STEP) {
      list->addItem(QString::number(bits));
    }
    const int stored = ReadSettingInt(kSection, "Bit", int(BENCH_BIT_MIN), int(BENCH_BIT_MAX),
                                      int(BENCH_BIT_DEFAULT));
    // Integer division turns the stored bits into an item index: 512 / 256 selects item 2. A
    // stored value between two steps rounds down, so 600 also selects item 2. GetStartBits does
    // the reverse, so the list must keep its even steps.
    list->setCurrentIndex(stored / int(BENCH_BIT_STEP));
  }
  m_thread = uint32_t(ReadSettingInt(kSection, "Thread", int(BENCH_THREAD_MIN),
                                     int(BENCH_THREAD_MAX), int(DefaultThreadCount())));
  SetSpinRange(this, IDC_BENCH_THREAD_SPIN, BENCH_THREAD_MIN, BENCH_THREAD_MAX);
  m_sync = ReadSettingInt(kSection, "Sync", BENCH_SYNC_MIN, BENCH_SYNC_MAX, BENCH_SYNC_DEFAULT);
  // From here on the members hold real settings, which OnDestroy may write back.
  m_settingsRead = true;

  const QString zeroTime = QString::fromStdString(FormatElapsed(0));
  SetDlgItemText(IDC_BENCH_CALCULATIONS, QStringLiteral("0"));
  SetDlgItemText(IDC_BENCH_PRIMES, QStringLiteral("0"));
  SetDlgItemText(IDC_BENCH_ELAPSED, zeroTime);
  SetDlgItemText(IDC_BENCH_TOTAL, zeroTime);

  // Shows the values read above in the controls; it has to come after the last of them is set.
  UpdateData(false);
  return true;
}

void CBenchPage::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_BENCH_BITS, m_bitsList);
  DDX_Control(dx, IDC_BENCH_COUNT_P_SPIN, m_countPSpin);
  DDX_Control(dx, IDC_BENCH_COUNT_T_SPIN, m_countTSpin);
  DDX_Control(dx, IDC_BENCH_COUNT_C_SPIN, m_countCSpin);
  DDX_Control(dx, IDC_BENCH_TOTAL, m_totalEdit);
  DDX_Control(dx, IDC_BENCH_ELAPSED, m_elapsedEdit);
  DDX_Control(dx, IDC_BENCH_PRIMES, m_primesEdit);
  DDX_Control(dx, IDC_BENCH_CALCULATIONS, m_calculationsEdit);
  DDX_Control(dx, IDC_BENCH_LOG, m_logBox);
  DDX_Control(dx, IDC_BENCH_LOOP_SPIN, m_loopSpin);
  DDX_Control(dx, IDC_BENCH_THREAD_SPIN, m_threadSpin);
  // Every field is checked whatever the mode, those of disabled rows too.
  DDX_Text(dx, IDC_BENCH_THREAD, m_thread);
  // Each range check follows the exchange of its own field, so that it judges the value just read
  // and not the one from before.
  DDV_MinMaxUInt(dx, m_thread, BENCH_THREAD_MIN, BENCH_THREAD_MAX);
  DDX_Text(dx, IDC_BENCH_LOOP, m_loop);
  DDV_MinMaxUInt(dx, m_loop, BENCH_LOOP_MIN, BENCH_LOOP_MAX);
  DDX_Check(dx, IDC_BENCH_SYNC, m_sync);
  DDX_Text(dx, IDC_BENCH_COUNT_C, m_countC);
  DDV_MinMaxUInt(dx, m_countC, BENCH_COUNT_C_MIN, BENCH_COUNT_C_MAX);
  DDX_Text(dx, IDC_BENCH_COUNT_T, m_countT);
  DDV_MinMaxUInt(dx, m_countT, BENCH_COUNT_T_MIN, BENCH_COUNT_T_MAX);
  // One exchange covers the whole radio group, naming its first button; m_type is the chosen mode,
  // which GetTarget compares with the BenchMode values.
  DDX_Radio(dx, IDC_BENCH_MODE_CT, m_type);
  DDX_Text(dx, IDC_BENCH_COUNT_P, m_countP);
  DDV_MinMaxUInt(dx, m_countP, BENCH_COUNT_P_MIN, BENCH_COUNT_P_MAX);
}

// Empty on purpose of the override: the base class's handling is not called, so the page stays
// open.
void CBenchPage::OnOK() {}

void CBenchPage::OnCancel() {}

void CBenchPage::OnDestroy() {
  CDialog::OnDestroy();
  // Without the flag, a page destroyed before its initialisation would overwrite the stored
  // settings with the members' starting values, 0 and Type -1.
  if (m_settingsRead) SaveSettings();
}

void CBenchPage::ApplyMode(int mode) {
  // Modes index kModeRows directly, so the rows must stay in the order of the mode values.
  if (mode < BENCH_CT || mode > BENCH_TC) return;
  for (int row = BENCH_CT; row <= BENCH_TC; ++row) {
    for (int id : kModeRows[row]) {
      if (QWidget* control = GetDlgItem(id)) control->setEnabled(row == mode);
    }
  }
}

uint32_t CBenchPage::GetTarget(int& mode) const {
  mode = m_type;
  switch (mode) {
    case BENCH_CT:
      return m_countC;
    case BENCH_PT:
      return m_countP;
    case BENCH_TC:
      return m_countT;
    default:
      return 0;
  }
}

uint32_t CBenchPage::GetStartBits() const {
  // The bound pointer is null until the first exchange, so the list is then looked up by its id.
  const QComboBox* list = m_bitsList ? m_bitsList : GetComboBox(IDC_BENCH_BITS);
  const int index = list ? list->currentIndex() : -1;
  // Item 3 gives 768. With nothing selected, index -1 becomes 4294967295, and times 256 it wraps
  // to 4294967040, which the next line cuts to the maximum.
  const uint32_t bits = uint32_t(index) * BENCH_BIT_STEP;
  return bits > BENCH_BIT_MAX ? BENCH_BIT_MAX : bits;
}

void CBenchPage::ShowProgress(uint32_t calculations, uint32_t primes, uint32_t elapsedMs,
                              uint32_t totalMs) {
  SetDlgItemText(IDC_BENCH_CALCULATIONS, QString::number(calculations));
  SetDlgItemText(IDC_BENCH_PRIMES, QString::number(primes));
  SetDlgItemText(IDC_BENCH_ELAPSED, QString::fromStdString(FormatElapsed(elapsedMs)));
  SetDlgItemText(IDC_BENCH_TOTAL, QString::fromStdString(FormatElapsed(totalMs)));
}

void CBenchPage::AppendLog(const QString& text) {
  CMultiLineEdit* log = m_logBox ? m_logBox : GetMultiLineEdit(IDC_BENCH_LOG);
  if (!log) return;
  // Fullness is measured in display lines, after wrapping, but one text line is dropped per call,
  // however many the new text brings. Dropping a long wrapped line can therefore free several
  // display lines at once.
  if (LogIsFull(DisplayLineCount(log))) {
    log->setPlainText(DropFirstLine(log->toPlainText()) + text);
  } else {
    // A cursor of its own appends at the end of the document whatever the user has selected;
    // inserting through the box's cursor would replace that selection.
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
  }
  log->moveCursor(QTextCursor::End);
  log->ensureCursorVisible();
  // Puts the view at the very bottom, beyond what making the caret visible requires.
  log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CBenchPage::AppendSeparator() {
  CMultiLineEdit* log = m_logBox ? m_logBox : GetMultiLineEdit(IDC_BENCH_LOG);
  // The first run in an empty log gets no blank line above it.
  if (log && !log->document()->isEmpty()) AppendLog(QStringLiteral("\r\n"));
}

void CBenchPage::AppendTestResult(uint32_t calculations, uint32_t primes, uint32_t elapsedMs) {
  AppendLog(QString::fromStdString(FormatTestResult(calculations, primes, elapsedMs)));
}

void CBenchPage::AppendScore(uint32_t score) {
  AppendLog(QString::fromStdString(FormatScore(score)));
}

QString CBenchPage::GetLogText() const { return BoxTextWithCrLf(GetDlgItemText(IDC_BENCH_LOG)); }

void CBenchPage::OnCopy() {
  CMultiLineEdit* log = m_logBox ? m_logBox : GetMultiLineEdit(IDC_BENCH_LOG);
  if (!log) return;
  // copy() takes only the selection, so everything is selected first. With an empty log there is
  // no selection and the clipboard keeps its content.
  log->selectAll();
  log->copy();
}

void CBenchPage::OnClear() { SetDlgItemText(IDC_BENCH_LOG, QString()); }

// Stores the members as the last exchange left them, so an edit not yet exchanged is not saved;
// only Bit comes straight from its control. The keys must match those read in OnInitDialog, or a
// setting falls back to its default at the next start.
void CBenchPage::SaveSettings() {
  WriteProfileInt(kSection, "CountC", int(m_countC));
  WriteProfileInt(kSection, "CountP", int(m_countP));
  WriteProfileInt(kSection, "CountT", int(m_countT));
  WriteProfileInt(kSection, "Type", m_type);
  WriteProfileInt(kSection, "Loop", int(m_loop));
  WriteProfileInt(kSection, "Bit", int(GetStartBits()));
  WriteProfileInt(kSection, "Thread", int(m_thread));
  WriteProfileInt(kSection, "Sync", m_sync);
}
