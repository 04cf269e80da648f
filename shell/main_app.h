// The application object: starts the program, keeps its version record and
// names the settings store, and runs the main window until it closes.
#pragma once

#include <QApplication>

#include "resources/version_info.h"

class CMainApp : public QApplication {
  Q_OBJECT

 public:
  CMainApp(int& argc, char** argv);

  // Start-up: version record, settings location, icon, then the main
  // dialog run modally. Returns when the dialog has ended; the program
  // then ends, whatever the dialog's result.
  void InitInstance();

  // Fills m_versionInfo from the version compiled into the program; all
  // zeros when there is none.
  void ReadVersionInfo();

  // The maker's and the program's names under which the settings live. A
  // null name leaves that name unset. Always returns true.
  bool SetRegistryKeys(const char* maker, const char* program);

  VS_FIXEDFILEINFO m_versionInfo{};

 private:
  // Qt's own texts in Japanese, as the program's are.
  void InstallJapaneseQtTexts();
};

// The application object; null before it is constructed.
CMainApp* AfxGetApp();

// The id under which the desktop entry and the icon are installed.
extern const char* const kDesktopFileName;
