grivelle_test(test_engine_api
  ${CMAKE_CURRENT_LIST_DIR}/engine_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_play_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_transform_test.cpp
  LIBS sudoku_engine grivelle_core)
target_include_directories(test_engine_api PRIVATE ${PROJECT_SOURCE_DIR}/tests)
