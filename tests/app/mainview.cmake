vividodi_add_test(app_mainview_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainListCellsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainViewClipEditsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainViewDispatcherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainViewListsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainViewPopoversTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopoverPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimecodeTypingTest.cpp
  LIBS apptestsupport)
