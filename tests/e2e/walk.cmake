# The road through the window: the program's own entry point with a driver
# of mouse clicks and typed keys (vividodi_walk), and the test that walks it
# under a virtual display in fresh homes and checks what it wrote.
add_executable(vividodi_walk
  ${CMAKE_CURRENT_LIST_DIR}/WalkMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WalkDriver.cpp)
target_link_libraries(vividodi_walk PRIVATE appshell Qt6::Test vividodi_warnings)
add_dependencies(vividodi_walk vividodi_resources)

# The walks follow the documents and logs of the run's environment, as the
# main road's tests do: the list of the previous run is dropped first.
set(walk_rediscover "${CMAKE_CURRENT_BINARY_DIR}/e2e_walk_rediscover.cmake")
file(WRITE "${walk_rediscover}"
  "file(GLOB listed \"${CMAKE_CURRENT_BINARY_DIR}/e2e_walk_tests*_tests*.cmake\")\n"
  "if(listed)\n  file(REMOVE \${listed})\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${walk_rediscover}")
vividodi_add_test(e2e_walk_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportedDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadSequences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WalkTest.cpp
  LIBS clips workspaces PkgConfig::LIBXML2
  DISCOVERY_MODE PRE_TEST)
add_dependencies(e2e_walk_tests vividodi_walk)
target_compile_definitions(e2e_walk_tests PRIVATE
  VIVIDODI_WALK_PROGRAM="$<TARGET_FILE:vividodi_walk>"
  VIVIDODI_WALK_SHOTS_DEFAULT="${CMAKE_BINARY_DIR}/walk-screenshots")
