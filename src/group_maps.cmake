# Start-up installation of the engine's group-map files, and the packaged assets copied
# beside the executable so that the app finds them at run time.
add_library(grivelle_group_maps STATIC ${CMAKE_CURRENT_LIST_DIR}/platform/group_map_installer.cpp)
target_include_directories(grivelle_group_maps PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(grivelle_group_maps PUBLIC Qt6::Core)
grivelle_warnings(grivelle_group_maps)

set(engine_asset_copies)
foreach(asset_folder group_maps queues)
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/${asset_folder})
    list(APPEND engine_asset_copies COMMAND ${CMAKE_COMMAND} -E copy_directory
         ${PROJECT_SOURCE_DIR}/assets/${asset_folder} ${CMAKE_BINARY_DIR}/bin/assets/${asset_folder})
  endif()
endforeach()
add_custom_target(grivelle_engine_assets ALL ${engine_asset_copies}
  COMMENT "Copying engine assets beside the executable")
add_dependencies(grivelle_group_maps grivelle_engine_assets)
