grivelle_test(test_engine_generation ${CMAKE_CURRENT_LIST_DIR}/engine_generation_test.cpp
  LIBS sudoku_engine grivelle_generation)
target_include_directories(test_engine_generation PRIVATE ${PROJECT_SOURCE_DIR}/tests)
