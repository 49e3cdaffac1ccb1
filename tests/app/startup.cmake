vividodi_add_test(app_startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS apptestsupport)
