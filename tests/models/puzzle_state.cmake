grivelle_test(test_models_puzzle_state ${CMAKE_CURRENT_LIST_DIR}/puzzle_state_test.cpp LIBS grivelle_core)
