grivelle_test(test_puzzle_ffi ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi_test.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_puzzle_ffi PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The same binding run from folders without the engine, or with a library that lacks
# most of its functions.
add_library(sudoku_engine_partial SHARED ${CMAKE_CURRENT_LIST_DIR}/partial_engine.cpp)
set_target_properties(sudoku_engine_partial PROPERTIES
  OUTPUT_NAME sudoku_engine
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/partial_engine
  AUTOMOC OFF)
grivelle_test(test_puzzle_ffi_partial_engine ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi_loading_test.cpp
  LIBS grivelle_puzzle)
target_compile_definitions(test_puzzle_ffi_partial_engine PRIVATE EXPECT_PARTIAL_ENGINE)
set_target_properties(test_puzzle_ffi_partial_engine PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/partial_engine)
add_dependencies(test_puzzle_ffi_partial_engine sudoku_engine_partial)
grivelle_test(test_puzzle_ffi_no_engine ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi_loading_test.cpp
  LIBS grivelle_puzzle)
set_target_properties(test_puzzle_ffi_no_engine PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/no_engine)
