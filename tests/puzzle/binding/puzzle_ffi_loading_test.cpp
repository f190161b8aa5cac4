/*
 * Checks that a failed engine lookup names what is absent. EXPECT_PARTIAL_ENGINE selects the test
 * that is compiled: one expects the name of a function, the other that of the library.
 */
#include <gtest/gtest.h>

#include <string>

#include "puzzle/binding/puzzle_ffi.h"

using namespace puzzle;

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. An empty result means
// nothing was thrown; other exception types pass through.
std::string failureOf(void (*body)()) {
  try {
    body();
  } catch (const EngineLibraryError &error) {
    return error.what();
  }
  return {};
}

}  // namespace

#ifdef EXPECT_PARTIAL_ENGINE
TEST(PuzzleFFILoading, AMissingFunctionIsNamedAtItsFirstUse) {
  PuzzleFFI ffi;
  EXPECT_EQ(engine_library::puzzleByteSize(), 5184);
  const std::string message = failureOf([] {
    PuzzleFFI instance;
    instance.distance();
  });
  EXPECT_NE(message.find("sudoku_distance"), std::string::npos) << message;
  EXPECT_NE(failureOf([] { PuzzleFFI().restart(); }).find("sudoku_restart"), std::string::npos);
  EXPECT_NE(failureOf(engine_library::resolveAll).find("sudoku_free"), std::string::npos);
}
#else
TEST(PuzzleFFILoading, AMissingLibraryIsNamedAtTheFirstCall) {
  const std::string message = failureOf([] { PuzzleFFI ffi; });
  EXPECT_NE(message.find("sudoku_engine"), std::string::npos) << message;
  // Still missing on the next call.
  EXPECT_FALSE(failureOf([] { engine_library::puzzleByteSize(); }).empty());
}
#endif
