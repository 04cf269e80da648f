#include "shell/about_dlg.h"

#include "platform/qt/data_exchange.h"
#include "shell/main_app.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(IDD_ABOUTBOX, parent) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1047, m_version);
}

bool CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without the application object (a test's own) the record is all zeros.
  const CMainApp* app = AfxGetApp();
  m_version = QString::fromStdString(FormatVersionLine(app ? app->m_versionInfo : VS_FIXEDFILEINFO{}));
  UpdateData(false);
  return true;
}
