grivelle_test(test_hint_texts
  ${CMAKE_CURRENT_LIST_DIR}/hint_labels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_explanation_builder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/technique_prose_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_overlay_support_test.cpp
  LIBS grivelle_puzzle)
