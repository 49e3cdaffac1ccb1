vividodi_add_test(app_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsTest.cpp
  LIBS apptestsupport)
