# The cloud account sheet and its create-account pane, against the test
# service on 127.0.0.1.
vividodi_add_test(app_cloudsheets_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountSheetTest.cpp
  LIBS apptestsupport cloudtestsupport)
