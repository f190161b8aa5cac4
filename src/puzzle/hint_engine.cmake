# The hint engine: rendering of solver steps, the technique table and hint requests; the
# game state's hint bridge, generation on a worker and bug-report description.
target_sources(grivelle_puzzle PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hint_render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_hints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_generation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_report.cpp)
