// Stands in for an engine library that lacks most of its functions.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int32_t sudoku_puzzle_byte_size() { return 5184; }
__attribute__((visibility("default"))) void *sudoku_new() {
  static int instance;
  return &instance;
}
}
