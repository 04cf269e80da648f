#include "shell/main_app.h"

#include "resources/app_icon.h"
#include "shell/main_dlg.h"

const char* const kDesktopFileName = "io.quillmar.Zentrovar";

CMainApp::CMainApp(int& argc, char** argv) : QApplication(argc, argv) {}

void CMainApp::InitInstance() {
  ReadVersionInfo();
  SetRegistryKeys("Quillmar", "Zentrovar");
  // Lets the desktop match the window with its entry and icon.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QApplication::setWindowIcon(LoadAppIcon());

  CMainDlg dialog(nullptr);
  dialog.DoModal();
}

void CMainApp::ReadVersionInfo() {
  m_versionInfo = VS_FIXEDFILEINFO{};
  m_versionInfo = CompiledVersionRecord();
}

bool CMainApp::SetRegistryKeys(const char* maker, const char* program) {
  QCoreApplication::setOrganizationName(maker ? QString::fromUtf8(maker) : QString());
  QCoreApplication::setApplicationName(program ? QString::fromUtf8(program) : QString());
  return true;
}

CMainApp* AfxGetApp() {
  return qobject_cast<CMainApp*>(QCoreApplication::instance());
}
