vividodi_add_test(clips_writer_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterDocumentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterClipsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterSamplesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XMLTreeStreamTest.cpp
  LIBS clips PkgConfig::LIBXML2)

vividodi_add_test(clips_writer_log_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterAnnotationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterLogSamplesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterTakesTest.cpp
  LIBS clips workspaces PkgConfig::LIBXML2)
