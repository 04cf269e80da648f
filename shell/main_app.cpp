#include "shell/main_app.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/qt/profile_store.h"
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
  InstallJapaneseQtTexts();

  // One store for the run, written once after the window is gone.
  CProfileStore profile(CProfileStore::UserFilePath());
  CMainDlg dialog(nullptr);
  dialog.DoModal();
}

void CMainApp::InstallJapaneseQtTexts() {
  // Every text of the program is Japanese, whatever the desktop's language;
  // Qt's own texts (the file dialog, the edits' context menus, the buttons of
  // message boxes) follow. Without the translation file they stay English.
  auto* translator = new QTranslator(this);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  } else {
    delete translator;
  }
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
