vividodi_add_test(fields_slatevalues_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsIncrementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsSyncTest.cpp
  LIBS fields)
