vividodi_add_test(clips_sequences_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterSequencesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FCPXMLWriterSequencesSamplesTest.cpp
  LIBS clips workspaces PkgConfig::LIBXML2)
