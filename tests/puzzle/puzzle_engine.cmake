grivelle_test(test_puzzle_undo_entry
  ${CMAKE_CURRENT_LIST_DIR}/undo_entry_test.cpp
  LIBS grivelle_puzzle)

# The game state runs on the real engine library, loaded beside the test program.
grivelle_test(test_puzzle_engine
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_operations_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_answer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/fixtures/game_fixture.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_puzzle_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
add_dependencies(test_puzzle_engine sudoku_engine)
