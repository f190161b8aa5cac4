grivelle_test(test_engine_generation ${CMAKE_CURRENT_LIST_DIR}/engine_generation_test.cpp
  LIBS sudoku_engine grivelle_generation)
target_include_directories(test_engine_generation PRIVATE ${PROJECT_SOURCE_DIR}/tests)

grivelle_test(test_queue_assets ${CMAKE_CURRENT_LIST_DIR}/queue_assets_test.cpp
  LIBS sudoku_engine grivelle_generation)
add_dependencies(test_queue_assets grivelle_engine_assets)
