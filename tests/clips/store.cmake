vividodi_add_test(clips_store_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClipsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipFormatsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClipTagsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialWorkerTest.cpp
  LIBS clips)
