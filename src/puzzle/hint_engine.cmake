# The hint engine: rendering of solver steps, the technique table and the hint requests.
target_sources(grivelle_puzzle PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hint_render.cpp)
