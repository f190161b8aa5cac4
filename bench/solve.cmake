add_executable(bench_solve ${CMAKE_CURRENT_LIST_DIR}/bench_solve.cpp)
target_link_libraries(bench_solve PRIVATE grivelle_core)
grivelle_warnings(bench_solve)
