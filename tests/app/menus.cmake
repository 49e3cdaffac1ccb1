# The menu bar: items, targets, validation.
vividodi_add_test(app_menus_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenusTest.cpp
  LIBS apptestsupport)
