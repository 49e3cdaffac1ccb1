vividodi_add_test(app_export_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportSheetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainViewPanelsTest.cpp
  LIBS apptestsupport)
# The document-type check and the written-document reading of the writer's tests.
target_include_directories(app_export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../clips)
