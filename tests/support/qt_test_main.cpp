// main() of the widget test programs: a QApplication must exist before any
// widget, and the tests run on its thread.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // CTest lists the tests (gtest discovery) without the test environment;
  // the program must come up headless then too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
