#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// One application object for every screen test of the program, made before the first
// test; storage goes to the test locations.
class ScreenApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "grivelle_screens_test";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
  }
};

[[maybe_unused]] ::testing::Environment *const kApplication =
    ::testing::AddGlobalTestEnvironment(new ScreenApplication);

}  // namespace
