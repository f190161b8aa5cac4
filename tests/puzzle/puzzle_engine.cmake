grivelle_test(test_puzzle_undo_entry
  ${CMAKE_CURRENT_LIST_DIR}/undo_entry_test.cpp
  LIBS grivelle_puzzle)
