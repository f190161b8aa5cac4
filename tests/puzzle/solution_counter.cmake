grivelle_test(test_solution_counter ${CMAKE_CURRENT_LIST_DIR}/solution_counter_test.cpp
  LIBS grivelle_core)
target_include_directories(test_solution_counter PRIVATE ${PROJECT_SOURCE_DIR}/tests)
