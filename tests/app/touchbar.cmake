vividodi_add_test(app_touchbar_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TouchBarStripTest.cpp
  LIBS apptestsupport)
