vividodi_add_test(fields_catalogue_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFieldsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFieldsQueriesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryFieldsDisplayNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilenameStylesTest.cpp
  LIBS fields)
