vividodi_add_test(app_open_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpenRequestsTest.cpp
  LIBS apptestsupport)
# The second launch is the real program.
target_compile_definitions(app_open_tests PRIVATE VIVIDODI_EXECUTABLE="$<TARGET_FILE:vividodi>")
add_dependencies(app_open_tests vividodi)
