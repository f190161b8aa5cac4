# The application starts under the offscreen platform and quits cleanly on a close.
add_test(NAME app_starts_and_quits
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          bash ${CMAKE_CURRENT_LIST_DIR}/start_and_close.sh $<TARGET_FILE:grivelle>)

add_test(NAME app_refuses_to_start_without_engine
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          bash ${CMAKE_CURRENT_LIST_DIR}/start_without_engine.sh $<TARGET_FILE:grivelle>)
