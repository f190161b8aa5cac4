# The game state: undo steps, play operations and auto-answer over one engine instance.
target_sources(grivelle_puzzle PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/undo_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_engine_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_answer.cpp)
target_link_libraries(grivelle_puzzle PUBLIC nlohmann_json::nlohmann_json)
