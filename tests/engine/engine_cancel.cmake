# Cancels from a second thread; meant for the tsan preset as much as for the others.
grivelle_test(test_engine_cancel ${CMAKE_CURRENT_LIST_DIR}/engine_cancel_test.cpp
  LIBS sudoku_engine grivelle_core Threads::Threads)
target_include_directories(test_engine_cancel PRIVATE ${PROJECT_SOURCE_DIR}/tests)
