# cmake --install lays out the program with its desktop integration.
add_test(NAME app_desktop_install
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/install-check
          -P ${CMAKE_CURRENT_LIST_DIR}/desktop/CheckDesktopInstall.cmake)
