grivelle_test(test_hint_engine
  ${CMAKE_CURRENT_LIST_DIR}/hint_render_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_engine_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/fixtures/hint_game.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_hint_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)

# The game state's side of hints, generation and the bug report, over the real engine.
grivelle_test(test_puzzle_engine_hints
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_hints_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_generation_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/fixtures/hint_game.cpp
  ${PROJECT_SOURCE_DIR}/tests/fixtures/game_fixture.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_puzzle_engine_hints PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures
  ${PROJECT_SOURCE_DIR}/engine/include)
add_dependencies(test_puzzle_engine_hints sudoku_engine)
