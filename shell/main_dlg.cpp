#include "shell/main_dlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

#include "jobs/bench_job.h"
#include "jobs/report_format.h"
#include "jobs/search_job.h"
#include "platform/core/clock.h"
#include "platform/qt/byte_text.h"
#include "platform/qt/data_exchange.h"
#include "platform/qt/message_box.h"
#include "platform/qt/profile.h"
#include "platform/qt/tab_control.h"
#include "resources/app_icon.h"
#include "resources/string_table.h"
#include "shell/about_dlg.h"
#include "shell/desktop_screen_saver.h"
#include "shell/window_placement.h"

namespace {

enum : int {
  IDC_TAB = 1000,
  IDC_RUN = 1001,
  IDC_ABORT = 1002,
  IDC_CLOSE = 1003,
  IDC_SCREEN_SAVER_OFF = 1054,
};

// The command of the about box entry.
constexpr unsigned IDM_ABOUTBOX = 0x0010;

QString StringResource(int id) { return QString::fromUtf8(LoadStringResource(id)); }

}  // namespace

CMainDlg::CMainDlg(QWidget* parent, std::unique_ptr<CScreenSaverSwitch> screenSaver)
    : CDialog(IDD_MAIN, parent),
      CJobHost(this),
      m_screenSaver(screenSaver ? std::move(screenSaver) : MakeDesktopScreenSaver()) {
  // The icon at all its sizes stands for both the large and the small one.
  m_icon = LoadAppIcon();
  m_overflowText = StringResource(IDS_OVERFLOW) + QStringLiteral("\r\n");
  m_abortText = StringResource(IDS_ABORTED) + QStringLiteral("\r\n");

  ConnectClicked(IDC_RUN, &CMainDlg::OnRun);
  ConnectClicked(IDC_ABORT, &CMainDlg::OnAbort);
  ConnectClicked(IDC_CLOSE, &CMainDlg::OnCloseButton);
  ConnectClicked(IDC_SCREEN_SAVER_OFF, &CMainDlg::OnScreenSaverOff);

  m_progressTimer.setInterval(1000);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnTimer(1); });
  m_benchTimer.setSingleShot(true);
  // A coarse timer may fire up to 5 % early: a timed test would be short.
  m_benchTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_benchTimer, &QTimer::timeout, this, [this] { OnTimer(BENCH_TIMER_ID); });

  // F1 opens the about box, as the window's menu does.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
  // Enter on a focused Abort is not a press: Enter is the key that started
  // the job. A click or Space still aborts.
  if (QPushButton* abort = GetPushButton(IDC_ABORT)) abort->installEventFilter(this);
}

CMainDlg::~CMainDlg() {
  // A window destroyed without Close (the program quitting) still ends its
  // job first: the job and its workers use the engine and this window.
  BeginClosing();
  EndJobThread();
  DestroyWindow();
}

std::string CMainDlg::FormatTestHeader(int mode, uint32_t target, uint32_t bits, uint32_t threads,
                                       int sync) {
  return ::FormatTestHeader(mode, target, bits, threads, sync);
}

void CMainDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_RUN, m_runButton);
  DDX_Control(dx, IDC_TAB, m_tab);
}

bool CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  setWindowIcon(m_icon);

  m_tab->InsertItem(0, StringResource(IDS_TAB_SEARCH));
  m_tab->InsertItem(1, StringResource(IDS_TAB_BENCH));
  m_tab->SetSelChangingHandler([this] { return OnSelChangingTab(); });
  connect(m_tab, &CTabCtrl::selChanged, this, &CMainDlg::OnSelChangeTab);

  // The pages are children of the window, laid on the tab's display area.
  const QRect pageRect = m_tab->GetDisplayRect();
  m_searchPage.Create(this);
  m_benchPage.Create(this);
  m_searchPage.setGeometry(pageRect);
  m_benchPage.setGeometry(pageRect);
  m_searchPage.installEventFilter(this);
  m_benchPage.installEventFilter(this);
  m_pages[JOB_SEARCH] = &m_searchPage;
  m_pages[JOB_BENCH] = &m_benchPage;

  unsigned index = static_cast<unsigned>(GetProfileInt(QString(), QStringLiteral("Mode"), 0));
  if (index >= 2) index = 0;
  m_tab->SetCurSel(static_cast<int>(index));
  ShowPage(static_cast<int>(index));

  m_jobKind = JOB_NONE;
  m_progressTimer.start();
  return true;
}

void CMainDlg::ShowPage(int index) {
  m_searchPage.hide();
  m_benchPage.hide();
  if (index >= 0 && index < 2) m_pages[index]->show();
}

bool CMainDlg::OnSelChangingTab() {
  // The page being left must hold valid inputs; its check shows the message.
  const int current = m_tab->GetCurSel();
  if (current < 0 || current >= 2) return true;
  return m_pages[current]->UpdateData(true);
}

void CMainDlg::OnSelChangeTab(int index) { ShowPage(index); }

void CMainDlg::OnRun() {
  // A job thread that is not yet joined still counts as running; the
  // engine is asked only when no job thread can touch it.
  if (m_jobThread != nullptr || m_engine.IsRunning()) return;
  DisableRun();
  if (m_tab->GetCurSel() == JOB_BENCH) {
    RunBench();
  } else {
    RunSearch();
  }
}

void CMainDlg::RunSearch() {
  if (!m_searchPage.UpdateData(true)) {
    EnableRun();
    return;
  }
  m_testStartTime = timeGetTime();
  m_searchStart = m_searchPage.StartValue().toStdString();
  m_searchCount = m_searchPage.Count();
  m_searchOddOnly = m_searchPage.OddOnly();
  m_searchThreads = m_searchPage.Thread();
  m_searchRounds = m_searchPage.Accuracy() + SEARCH_ROUNDS_BASE;
  m_outputMode = m_searchPage.GetOutputMode();
  // The display shows the newest prime alone, so only that one is written
  // out; a file gets every prime as a CR LF line; the rest only counts.
  m_searchTextForm = IsFileOutput()                     ? PRIME_TEXT_CRLF
                     : m_outputMode == OUTPUT_DISPLAY ? PRIME_TEXT_NEWEST
                                                      : PRIME_TEXT_NONE;
  m_outputQueue.Clear();

  if (!OpenOutputFile(m_searchPage.File())) {
    AfxMessageBox(IDS_FILE_OPEN_FAILED, MB_OK);
    EnableRun();
    return;
  }
  m_searchPage.SetResultText(QString());
  m_jobKind = JOB_SEARCH;
  StartJobThread(SearchJobProc);
}

bool CMainDlg::OpenOutputFile(const QString& name) {
  // The file is written as bytes: each prime's line ends in CR LF as the
  // handler writes it, each batch of primes in one write. The name keeps
  // the bytes it was read with, UTF-8 or not.
  if (!IsFileOutput()) return true;
  m_outputFile.Close();
  m_outputFileFailed = false;
  return !name.isEmpty() &&
         m_outputFile.Open(BytesFromText(name).toStdString(), m_outputMode == OUTPUT_FILE_APPEND);
}

void CMainDlg::RunBench() {
  if (!m_benchPage.UpdateData(true)) {
    EnableRun();
    return;
  }
  m_jobKind = JOB_BENCH;
  m_benchTarget = m_benchPage.GetTarget(m_benchMode);
  m_benchLoops = m_benchPage.Loop();
  m_benchBits = m_benchPage.GetStartBits();
  m_benchThreads = m_benchPage.Thread();
  m_benchSync = m_benchPage.Sync();
  const std::string header =
      FormatTestHeader(m_benchMode, m_benchTarget, m_benchBits, m_benchThreads, m_benchSync);
  m_benchPage.AppendSeparator();
  m_benchPage.AppendLog(QString::fromStdString(header));
  StartJobThread(BenchJobProc);
}

bool CMainDlg::StartJobThread(ThreadProc proc) {
  ClearAbortRequest();
  m_jobThread = CreateThread(proc, static_cast<CJobHost*>(this), nullptr);
  if (m_jobThread != nullptr) return true;
  // Back to idle, with nothing left open.
  m_outputFile.Close();
  m_jobKind = JOB_NONE;
  AfxMessageBox(IDS_JOB_START_FAILED, MB_OK);
  EnableRun();
  return false;
}

void CMainDlg::DisableRun() {
  // A disabled button hands its focus to the next control, which is Abort:
  // Enter would then end the job it just started. The tab control takes it.
  m_focusParked = focusWidget() == m_runButton;
  if (m_focusParked) m_tab->setFocus(Qt::OtherFocusReason);
  m_runButton->setEnabled(false);
}

void CMainDlg::EnableRun() {
  m_runButton->setEnabled(true);
  // The focus goes back to Run from where the start or an Abort by key
  // left it; a control the user has chosen meanwhile keeps it.
  QWidget* focus = focusWidget();
  const bool parkedThere = m_focusParked && (focus == nullptr || focus == m_tab->focusProxy());
  if (parkedThere || focus == GetPushButton(IDC_ABORT)) m_runButton->setFocus(Qt::OtherFocusReason);
  m_focusParked = false;
}

void CMainDlg::JoinJobThread() {
  // After the job's end message the thread is about to return; at closing
  // it returns once its workers have finished the tests they hold.
  CloseThread(m_jobThread);
  m_jobThread = nullptr;
}

void CMainDlg::OnAbort() {
  RequestAbort();
  KillBenchTimer();
}

void CMainDlg::OnCloseButton() {
  const int current = m_tab->GetCurSel();
  if (current >= 0 && current < 2 && !m_pages[current]->UpdateData(true)) return;
  BeginClosing();
  KillBenchTimer();
  EndJobThread();
  // No worker is left once the job thread has ended; this returns at once.
  m_engine.Wait();
  EndDialog(IDOK);
}

void CMainDlg::BeginClosing() {
  {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_closing = true;
  }
  m_sendDone.notify_all();
}

bool CMainDlg::IsClosing() {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return m_closing;
}

void CMainDlg::EndJobThread() {
  if (m_jobThread == nullptr) return;
  // The request holds for the rest of the job, also when it falls between
  // two engine runs, and the job's sends fail at once now: the thread ends
  // after the tests its workers hold.
  RequestAbort();
  JoinJobThread();
  FinishOutputFile();
}

void CMainDlg::OnScreenSaverOff() {
  auto* box = GetCheckBox(IDC_SCREEN_SAVER_OFF);
  if (box && box->isChecked()) {
    m_screenSaver->TurnOff();
  } else {
    m_screenSaver->TurnOn();
  }
}

void CMainDlg::showEvent(QShowEvent* event) {
  CDialog::showEvent(event);
  OnShowWindow();
}

void CMainDlg::OnShowWindow() {
  if (!m_firstShow) return;
  m_firstShow = false;
  // The client area's corner is stored and restored (see window_placement.h).
  const QRect client = geometry();
  const int x = GetProfileInt(QString(), QStringLiteral("PosX"), client.x());
  const int y = GetProfileInt(QString(), QStringLiteral("PosY"), client.y());
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame as far as it is known yet: none under X11 before the window
  // manager has framed the window.
  const QRect window = frameGeometry();
  const QMargins frame(client.left() - window.left(), client.top() - window.top(),
                       window.right() - client.right(), window.bottom() - client.bottom());
  const QPoint corner = PlaceOnWorkArea(x, y, client.size(), frame, screen->availableGeometry());
  setGeometry(QRect(corner, client.size()));
}

void CMainDlg::OnDestroy() {
  CDialog::OnDestroy();
  const QPoint corner = geometry().topLeft();
  WriteProfileInt(QString(), QStringLiteral("PosX"), corner.x());
  WriteProfileInt(QString(), QStringLiteral("PosY"), corner.y());
  if (m_tab) WriteProfileInt(QString(), QStringLiteral("Mode"), m_tab->GetCurSel());
  // On again whatever the box shows.
  m_screenSaver->TurnOn();
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event) { ShowWindowMenu(event->globalPos()); }

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == GetPushButton(IDC_ABORT)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  if (event->type() == QEvent::ContextMenu && (watched == &m_searchPage || watched == &m_benchPage)) {
    ShowWindowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  return CDialog::eventFilter(watched, event);
}

void CMainDlg::ShowWindowMenu(const QPoint& globalPos) {
  const QString text = StringResource(IDS_ABOUTBOX);
  if (text.isEmpty()) return;
  QMenu menu(this);
  QAction* about = menu.addAction(text);
  if (menu.exec(globalPos) == about) OnSysCommand(IDM_ABOUTBOX);
}

void CMainDlg::OnSysCommand(unsigned id) {
  if ((id & 0xFFF0u) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  }
}
