grivelle_test(test_hint_engine
  ${CMAKE_CURRENT_LIST_DIR}/hint_render_test.cpp
  LIBS grivelle_puzzle)
