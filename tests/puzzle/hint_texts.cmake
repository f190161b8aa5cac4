grivelle_test(test_hint_texts
  ${CMAKE_CURRENT_LIST_DIR}/hint_labels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_explanation_builder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/technique_prose_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_overlay_support_test.cpp
  LIBS grivelle_puzzle)

# Texts of real hints from the solver corpus against the reviewed golden file.
grivelle_test(test_hint_texts_golden
  ${CMAKE_CURRENT_LIST_DIR}/hint_texts_golden_test.cpp
  LIBS grivelle_puzzle)
target_include_directories(test_hint_texts_golden PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
