# One test per real exported document. The list is read from the samples
# folder (VIVIDODI_FCPXML_SAMPLES, or the shared folder) by the first ctest
# run after a build, in that run's environment.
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
