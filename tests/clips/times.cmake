vividodi_add_test(clips_times_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLTimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLTimeTextsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterFormatsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterTimesTest.cpp
  LIBS clips)
