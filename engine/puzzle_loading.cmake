# Building puzzles from clues, generation, classification and the queue archive.
target_sources(sudoku_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/puzzle_loading.cpp)
