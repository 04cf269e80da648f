// The main of the window tests: the program's own application object, so
// that the about box finds the version record, in Qt's test mode so that no
// test reads or writes the user's settings.
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "shell/main_app.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  CMainApp app(argc, argv);
  app.ReadVersionInfo();
  app.SetRegistryKeys("Quillmar", "Zentrovar");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
