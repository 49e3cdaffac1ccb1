vividodi_add_test(clips_matching_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClipLogMatchesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipLogMatchesExportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeldLogAnswersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimedNoteSpansTest.cpp
  LIBS clips)
