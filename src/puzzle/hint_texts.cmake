# Hint texts: labels, step-by-step explanations, technique prose and the board questions
# the hint card asks of the live game.
target_sources(grivelle_puzzle PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hint_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_explanation_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_explanation_chains.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_explanation_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/technique_prose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_overlay_support.cpp)
target_link_libraries(grivelle_puzzle PUBLIC grivelle_l10n)
