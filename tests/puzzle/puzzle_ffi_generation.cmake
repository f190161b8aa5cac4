grivelle_test(test_puzzle_ffi_generation ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi_generation_test.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_puzzle_ffi_generation PRIVATE ${PROJECT_SOURCE_DIR}/tests)
