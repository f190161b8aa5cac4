grivelle_test(test_group_map_installer
  ${CMAKE_CURRENT_LIST_DIR}/platform/group_map_installer_test.cpp
  LIBS grivelle_group_maps)
