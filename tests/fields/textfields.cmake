vividodi_add_test(fields_textfields_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsTextsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsLabelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsInputStylesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldsCamerasTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultFieldRowsTest.cpp
  LIBS fields)
