vividodi_add_test(app_deletions_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainViewDeletionsTest.cpp
  LIBS apptestsupport)
