# App-side wrappers of the engine's photo recognition calls.
target_sources(grivelle_puzzle PRIVATE ${CMAKE_CURRENT_LIST_DIR}/photo_recognition.cpp)
