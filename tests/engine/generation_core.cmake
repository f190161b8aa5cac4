grivelle_test(test_generation_core
  ${CMAKE_CURRENT_LIST_DIR}/grid_filler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_map_assets_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_builder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/queue_archive_test.cpp
  LIBS grivelle_generation)

grivelle_test(test_grading ${CMAKE_CURRENT_LIST_DIR}/grading_test.cpp LIBS grivelle_generation)
