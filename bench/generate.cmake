add_executable(bench_generate ${CMAKE_CURRENT_LIST_DIR}/bench_generate.cpp)
target_link_libraries(bench_generate PRIVATE sudoku_engine Threads::Threads)
grivelle_warnings(bench_generate)
set_target_properties(bench_generate PROPERTIES AUTOMOC OFF)
