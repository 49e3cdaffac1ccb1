vividodi_add_test(fields_snippets_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SnippetsTest.cpp
  LIBS fields)
