# The main road's plan and checks, shared by its headless test and by the
# walk through the window.
add_library(e2eroadchecks STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MainRoadApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainRoadLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportedDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainRoadChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainRoadSequences.cpp)
target_include_directories(e2eroadchecks PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(e2eroadchecks PUBLIC testsupport clips workspaces PkgConfig::LIBXML2 GTest::gtest
  PRIVATE vividodi_warnings)

# A test with one case per document (and log) of the run's folders. The
# list is read whenever ctest starts, in that run's environment: the list
# the previous run found is dropped first, so discovery never keeps another
# run's folder.
function(vividodi_add_e2e_test name)
  set(rediscover "${CMAKE_CURRENT_BINARY_DIR}/${name}_rediscover.cmake")
  file(WRITE "${rediscover}"
    "file(GLOB listed \"${CMAKE_CURRENT_BINARY_DIR}/${name}*_tests*.cmake\")\n"
    "if(listed)\n  file(REMOVE \${listed})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${rediscover}")
  vividodi_add_test(${name} SOURCES ${ARGN} LIBS e2eroadchecks DISCOVERY_MODE PRE_TEST)
endfunction()
