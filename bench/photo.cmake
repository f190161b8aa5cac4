add_executable(bench_photo
  ${CMAKE_CURRENT_LIST_DIR}/photo/bench_photo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/photo/photo_road.cpp)
target_link_libraries(bench_photo PRIVATE sudoku_engine grivelle_grid_render sudoku_ocr Qt6::Gui)
set_target_properties(bench_photo PROPERTIES AUTOMOC OFF)
grivelle_warnings(bench_photo)
