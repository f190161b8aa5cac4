target_sources(grivelle_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/solution_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_line.cpp)
