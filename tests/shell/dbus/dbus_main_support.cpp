// The main of the D-Bus tests: the program's own application object on the
// offscreen platform, so that the main window can run here too, named as the
// program is, so that the calls carry the program's name. Settings go to a
// home folder of the run's own, in Qt's test mode.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/main_app.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  CMainApp app(argc, argv);
  app.SetRegistryKeys("Quillmar", "Zentrovar");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
