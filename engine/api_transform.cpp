// Transforms, the desired queue depth and the group-map folder.
#include "engine_instance.h"
#include "generation/group_map_library.h"

extern "C" {

void sudoku_transform_puzzle(uint8_t *, int32_t, const int32_t *) {}
int32_t sudoku_desired_queue_depth(int32_t, int32_t, int32_t) { return 0; }
void sudoku_set_group_maps_dir(const char *pathUtf8) {
  engine::guarded([&] {
    if (pathUtf8) group_map_library::setFolder(pathUtf8);
  });
}

}  // extern "C"
