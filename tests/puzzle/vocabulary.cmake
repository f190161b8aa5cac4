grivelle_test(test_puzzle_vocabulary
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_types_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_geometry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_model_test.cpp
  LIBS grivelle_puzzle)
