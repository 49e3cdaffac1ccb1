# The main view: one class in files by concern (dispatch, menus, lists,
# selection, tables, and one file per command concern), its layout, the two
# list models and their row drawing.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/VellStepper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/VellNSTableRowView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/ClipKindIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainListColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainListCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainListRowReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/LogListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/ClipListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerPanels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerFCPXML.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerCompanionLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerBackups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerDeletions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerClipEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerPopovers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerCloud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerDragAndDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerWatchFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainview/MainViewControllerTouchBar.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/mainview)
