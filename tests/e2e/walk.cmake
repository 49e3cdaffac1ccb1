# The road through the window: the program's own entry point with a driver
# of mouse clicks and typed keys (vividodi_walk), and the test that walks it
# under a virtual display in fresh homes and checks what it wrote.
add_executable(vividodi_walk
  ${CMAKE_CURRENT_LIST_DIR}/WalkMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WalkDriver.cpp)
target_link_libraries(vividodi_walk PRIVATE appshell Qt6::Test vividodi_warnings)
add_dependencies(vividodi_walk vividodi_resources)

vividodi_add_e2e_test(e2e_walk_tests ${CMAKE_CURRENT_LIST_DIR}/WalkTest.cpp)
add_dependencies(e2e_walk_tests vividodi_walk)
target_compile_definitions(e2e_walk_tests PRIVATE
  VIVIDODI_WALK_PROGRAM="$<TARGET_FILE:vividodi_walk>"
  VIVIDODI_WALK_SHOTS_DEFAULT="${CMAKE_BINARY_DIR}/walk-screenshots")
