#pragma once

// The fixture of the test programs that start the app: a core application of their own for
// the processes, and a home whose first start ran to its end, made once per program.

#include <gtest/gtest.h>

#include <memory>

#include "kill_rounds.h"

namespace kill_rounds {

class AppProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "grivelle_app_process_test";
      static char *argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
  }
  // A home whose first start ran to its end.
  static const Home &seeded(const kill_rounds::Setup &setup) {
    static std::unique_ptr<Home> home = [&setup] {
      auto made = std::make_unique<Home>();
      int slow = 0;
      const QStringList faults = runToCompletion(setup, *made, slow);
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      return made;
    }();
    return *home;
  }
};

}  // namespace kill_rounds
