# The small interfaces controllers reach windows through (sheet host,
# alerts, file panels, dimmer, the ports of the delegate) and their real
# implementations.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/services/WindowSheetHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/MessageBoxAlertPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/DialogFilePanels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/PanelStartFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/ContentDimmer.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/services)
