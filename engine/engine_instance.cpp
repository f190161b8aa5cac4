#include "engine_instance.h"

#include "puzzle/board_geometry.h"

SudokuEngine::SudokuEngine() {
  const std::vector<int> boxes = squareGroupMap();
  for (int i = 0; i < 81; ++i) cells[i].group = boxes[i];
  colors = {0, 1, 0, 2, 3, 2, 0, 1, 0};
}
