grivelle_test(test_engine_exports ${CMAKE_CURRENT_LIST_DIR}/engine_exports_test.cpp
  LIBS ${CMAKE_DL_LIBS})
target_include_directories(test_engine_exports PRIVATE ${PROJECT_SOURCE_DIR}/engine/include)
add_dependencies(test_engine_exports sudoku_engine)
