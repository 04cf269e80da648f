// The main of the D-Bus tests: a core application for the bus connection,
// named as the program is, so that the calls carry the program's name.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Quillmar");
  QCoreApplication::setApplicationName("Zentrovar");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
