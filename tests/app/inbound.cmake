# Documents and logs that arrive without a command: the watch folder and
# drops on the main window.
vividodi_add_test(app_inbound_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WatchFolderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DragAndDropTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutoImportFlagTest.cpp
  LIBS apptestsupport)
