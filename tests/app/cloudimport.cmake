# The import-from-cloud sheet and the main view's cloud commands, against
# the test service on 127.0.0.1.
vividodi_add_test(app_cloudimport_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloudImportTest.cpp
  LIBS apptestsupport cloudtestsupport)
