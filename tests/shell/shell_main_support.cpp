// The main of the window tests: the program's own application object, so
// that the about box finds the version record, in Qt's test mode so that no
// test reads or writes the user's settings. ctest runs every case in a
// process of its own and many at once; each process gets a home folder of
// its own, so that no case sees the settings another one writes.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/profile_store.h"
#include "shell/main_app.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  CMainApp app(argc, argv);
  app.ReadVersionInfo();
  app.SetRegistryKeys("Quillmar", "Zentrovar");
  CProfileStore profile(CProfileStore::UserFilePath());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
