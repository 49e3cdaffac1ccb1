# One test per real exported document. The list is read from the samples
# folder (VIVIDODI_FCPXML_SAMPLES, or the shared folder) whenever ctest
# starts, in that run's environment: the list the previous run found is
# dropped first, so discovery never keeps another run's folder.
set(rediscover "${CMAKE_CURRENT_BINARY_DIR}/e2e_mainroad_rediscover.cmake")
file(WRITE "${rediscover}"
  "file(GLOB listed \"${CMAKE_CURRENT_BINARY_DIR}/e2e_mainroad_tests*_tests*.cmake\")\n"
  "if(listed)\n  file(REMOVE \${listed})\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${rediscover}")
vividodi_add_test(e2e_mainroad_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportedDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadSequences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRoadTest.cpp
  LIBS clips workspaces PkgConfig::LIBXML2
  DISCOVERY_MODE PRE_TEST)
