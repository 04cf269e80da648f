// The main of the Qt layer's tests: one QApplication for the whole run, in
// Qt's test mode so that no test ever reads or writes the user's settings.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Runs started by hand get the same windowless platform as under ctest.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Quillmar");
  QCoreApplication::setApplicationName("Zentrovar");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
