# The app's binding to the native puzzle engine.
target_sources(grivelle_puzzle PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi.cpp)
# The engine is loaded at run time from the executable's folder; build it with the app.
add_dependencies(grivelle_puzzle sudoku_engine)
