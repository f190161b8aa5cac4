# The binding's generation, classification, transform, queue-archive and folder calls.
target_sources(grivelle_puzzle PRIVATE ${CMAKE_CURRENT_LIST_DIR}/puzzle_ffi_generation.cpp)
