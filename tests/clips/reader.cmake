vividodi_add_test(clips_reader_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XMLEventParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLParserPostProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLParserAttributesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLSamplesTest.cpp
  LIBS clips PkgConfig::LIBXML2)
