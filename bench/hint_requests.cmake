# bench_hint_requests <puzzle file>...: times hint requests while following hints to the end.
add_executable(bench_hint_requests ${CMAKE_CURRENT_LIST_DIR}/bench_hint_requests.cpp)
target_include_directories(bench_hint_requests PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
target_link_libraries(bench_hint_requests PRIVATE grivelle_puzzle)
grivelle_warnings(bench_hint_requests)
add_dependencies(bench_hint_requests sudoku_engine)
