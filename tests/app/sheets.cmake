vividodi_add_test(app_sheets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SheetServicesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePanelsTest.cpp
  LIBS apptestsupport)
