// Transforms, the desired queue depth and the group-map folder.
#include "engine_instance.h"
#include "generation/group_map_library.h"
#include "state_bytes.h"

using namespace puzzle;
using namespace engine;

namespace {

// How many queued puzzles each difficulty should keep: more of the quick levels.
constexpr int32_t kDepthByDifficulty[10] = {10, 10, 10, 10, 10, 10, 8, 8, 6, 4};

}  // namespace

extern "C" {

void sudoku_transform_puzzle(uint8_t *state, int32_t symmetry, const int32_t *permutation9) {
  engine::guarded([&] { engine::transformState(state, symmetry, permutation9); });
}

int32_t sudoku_desired_queue_depth(int32_t mapType, int32_t adjType, int32_t difficulty) {
  if (!isMapTypeCode(mapType) || !isAdjTypeCode(adjType) || difficulty < 0 || difficulty > 9) {
    return 0;
  }
  return kDepthByDifficulty[difficulty];
}

void sudoku_set_group_maps_dir(const char *pathUtf8) {
  engine::guarded([&] {
    if (pathUtf8) group_map_library::setFolder(pathUtf8);
  });
}

}  // extern "C"
