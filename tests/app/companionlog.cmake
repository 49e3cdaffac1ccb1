vividodi_add_test(app_companionlog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChoicesSheetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompanionLogRoadTest.cpp
  LIBS apptestsupport)
