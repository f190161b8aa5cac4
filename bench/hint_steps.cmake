# bench_hint_steps <puzzle file>: walks the solver driver over each puzzle and times its steps.
add_executable(bench_hint_steps ${CMAKE_CURRENT_LIST_DIR}/bench_hint_steps.cpp)
target_include_directories(bench_hint_steps PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
target_link_libraries(bench_hint_steps PRIVATE grivelle_core)
grivelle_warnings(bench_hint_steps)
