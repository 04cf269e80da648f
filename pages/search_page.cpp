/*
 * Carries the search inputs between the settings, the member variables and the controls.
 * OnInitDialog fills the members from the settings and sends them to the controls,
 * UpdateData(true) takes the typed values back through DoDataExchange, and OnDestroy writes the
 * members to the settings. The output choice goes another way: it has no member value and lives
 * only in the list's selection.
 */
#include "pages/search_page.h"

#include <QComboBox>

#include "jobs/report_format.h"
#include "pages/box_text.h"
#include "pages/page_control_ids.h"
#include "pages/page_settings.h"
#include "pages/save_file_dialog.h"
#include "platform/qt/data_exchange.h"
#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/profile.h"
#include "platform/qt/up_down.h"
#include "resources/dialog_template.h"

namespace {

const QString kSection = QStringLiteral("Search");

}  // namespace

CSearchPage::CSearchPage(QWidget* parent) : CDialog(IDD_SEARCH_PAGE, parent) {
  ConnectClicked(IDC_SEARCH_BROWSE, &CSearchPage::OnBrowse);
}

// Called here and not left to the base destructor: once this body has ended, a virtual call no
// longer reaches this class's OnDestroy, and the settings would not be saved.
CSearchPage::~CSearchPage() { DestroyWindow(); }

bool CSearchPage::OnInitDialog() {
  CDialog::OnInitDialog();

  m_startValue = ReadSettingString(kSection, "StartValue", QString::fromUtf8(SEARCH_START_DEFAULT));
  // The range check runs on signed integers, before the cast, so only an accepted value or the
  // default becomes unsigned.
  m_count = uint32_t(ReadSettingInt(kSection, "Count", int(SEARCH_COUNT_MIN), int(SEARCH_COUNT_MAX),
                                    int(SEARCH_COUNT_DEFAULT)));
  if (CUpDown* spin = GetUpDown(IDC_SEARCH_COUNT_SPIN)) {
    spin->SetRange32(int(SEARCH_COUNT_MIN), int(SEARCH_COUNT_MAX));
  }
  m_oddOnly = ReadSettingInt(kSection, "OddOnly", SEARCH_ODD_ONLY_MIN, SEARCH_ODD_ONLY_MAX,
                             SEARCH_ODD_ONLY_DEFAULT);
  // Set directly on the list, because the data exchange binds this control but transfers no index
  // for it.
  if (QComboBox* list = GetComboBox(IDC_SEARCH_OUTPUT)) {
    list->setCurrentIndex(ReadSettingInt(kSection, "Output", SEARCH_OUTPUT_MIN, SEARCH_OUTPUT_MAX,
                                         SEARCH_OUTPUT_DEFAULT));
  }
  m_file = ReadSettingString(kSection, "File", QString());
  // The default is computed at run time, and ReadSettingInt does not compare it with the limits.
  m_thread = uint32_t(ReadSettingInt(kSection, "Thread", int(SEARCH_THREAD_MIN),
                                     int(SEARCH_THREAD_MAX), int(DefaultThreadCount())));
  if (CUpDown* spin = GetUpDown(IDC_SEARCH_THREAD_SPIN)) {
    spin->SetRange32(int(SEARCH_THREAD_MIN), int(SEARCH_THREAD_MAX));
  }
  m_accuracy = ReadSettingInt(kSection, "Accuracy", SEARCH_ACCURACY_MIN, SEARCH_ACCURACY_MAX,
                              SEARCH_ACCURACY_DEFAULT);
  // Set only after the last setting is read; if the window went earlier, SaveSettings would
  // overwrite stored values with the members' initial ones.
  m_settingsRead = true;

  SetDlgItemText(IDC_SEARCH_CALCULATIONS, QStringLiteral("0"));
  SetDlgItemText(IDC_SEARCH_PRIMES, QStringLiteral("0"));
  SetDlgItemText(IDC_SEARCH_ELAPSED, QString::fromStdString(FormatElapsed(0)));

  // Sends the members read above to the controls, so it has to come after all the reads.
  UpdateData(false);
  return true;
}

void CSearchPage::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SEARCH_RESULT, m_resultBox);
  DDX_Control(dx, IDC_SEARCH_THREAD_SPIN, m_threadSpin);
  DDX_Control(dx, IDC_SEARCH_COUNT_SPIN, m_countSpin);
  DDX_Control(dx, IDC_SEARCH_ELAPSED, m_elapsedEdit);
  DDX_Control(dx, IDC_SEARCH_PRIMES, m_primesEdit);
  DDX_Control(dx, IDC_SEARCH_CALCULATIONS, m_calculationsEdit);
  DDX_Control(dx, IDC_SEARCH_OUTPUT, m_outputList);
  DDX_Text(dx, IDC_SEARCH_FILE, m_file);
  DDX_Text(dx, IDC_SEARCH_COUNT, m_count);
  // A check tests the member, not the control, so it must follow the transfer that fills that
  // member.
  DDV_MinMaxUInt(dx, m_count, SEARCH_COUNT_MIN, SEARCH_COUNT_MAX);
  DDX_Text(dx, IDC_SEARCH_START, m_startValue);
  DDV_MaxChars(dx, m_startValue, int(SEARCH_START_MAX_CHARS));
  DDX_Text(dx, IDC_SEARCH_THREAD, m_thread);
  DDV_MinMaxUInt(dx, m_thread, SEARCH_THREAD_MIN, SEARCH_THREAD_MAX);
  DDX_CBIndex(dx, IDC_SEARCH_ACCURACY, m_accuracy);
  DDX_Check(dx, IDC_SEARCH_ODD_ONLY, m_oddOnly);
}

// Left empty on purpose of the override: the base class's handling of Enter does not run for this
// page.
void CSearchPage::OnOK() {}

void CSearchPage::OnCancel() {}

void CSearchPage::OnDestroy() {
  CDialog::OnDestroy();
  if (m_settingsRead) SaveSettings();
}

int CSearchPage::GetOutputMode() const {
  // m_outputList is null until the first data exchange binds it; until then the list is looked up
  // by its id. The result -1 also covers a list that is not found.
  const QComboBox* list = m_outputList ? m_outputList : GetComboBox(IDC_SEARCH_OUTPUT);
  return list ? list->currentIndex() : -1;
}

void CSearchPage::ShowProgress(uint32_t calculations, uint32_t primes, uint32_t elapsedMs) {
  SetDlgItemText(IDC_SEARCH_CALCULATIONS, QString::number(calculations));
  SetDlgItemText(IDC_SEARCH_PRIMES, QString::number(primes));
  SetDlgItemText(IDC_SEARCH_ELAPSED, QString::fromStdString(FormatElapsed(elapsedMs)));
}

void CSearchPage::SetResultText(const QString& text) { SetDlgItemText(IDC_SEARCH_RESULT, text); }

QString CSearchPage::GetResultText() const {
  return BoxTextWithCrLf(GetDlgItemText(IDC_SEARCH_RESULT));
}

void CSearchPage::OnBrowse() {
  // Takes over what the user has typed, because UpdateData(false) below rewrites the fields from
  // the members and would otherwise undo unsaved typing. If an input is refused, no dialog opens.
  if (!UpdateData(true)) return;
  SaveFileRequest request;
  request.initialName = m_file;
  request.defaultSuffix = QStringLiteral("log");
  // "*" rather than "*.*": on Linux a name needs no dot to be a file.
  request.nameFilters = QStringList{QStringLiteral("Log Files (*.log)"),
                                    QStringLiteral("Text Files (*.txt)"),
                                    QStringLiteral("All Files (*)")};
  request.confirmOverwrite = true;
  const QString path = GetSaveFileName(this, request);
  // After a cancel the earlier path stays in m_file and in its field.
  if (path.isEmpty()) return;
  m_file = path;
  UpdateData(false);
}

// Writes the members as the last exchange left them, so later typing that was not exchanged is not
// stored; only the output mode is asked of its list.
void CSearchPage::SaveSettings() {
  WriteProfileString(kSection, "StartValue", m_startValue);
  WriteProfileInt(kSection, "Count", int(m_count));
  WriteProfileInt(kSection, "OddOnly", m_oddOnly != 0 ? 1 : 0);
  WriteProfileInt(kSection, "Output", GetOutputMode());
  WriteProfileString(kSection, "File", m_file);
  WriteProfileInt(kSection, "Thread", int(m_thread));
  WriteProfileInt(kSection, "Accuracy", m_accuracy);
}
