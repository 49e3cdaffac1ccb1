# The update checker against a feed on 127.0.0.1, and the update menu.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
vividodi_add_test(app_updates_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FeedTestServer.cpp
  LIBS apptestsupport PkgConfig::HTTPLIB)
