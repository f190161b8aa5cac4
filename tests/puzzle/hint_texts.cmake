grivelle_test(test_hint_texts
  ${CMAKE_CURRENT_LIST_DIR}/hint_labels_test.cpp
  LIBS grivelle_puzzle)
