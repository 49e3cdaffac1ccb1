vividodi_add_test(fields_upkeep_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsFilenamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsUpkeepTest.cpp
  LIBS fields)
