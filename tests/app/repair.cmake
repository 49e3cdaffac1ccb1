# The repair of a damaged main database with the sqlite3 program.
vividodi_add_test(app_repair_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseRepairTest.cpp
  LIBS apptestsupport)
