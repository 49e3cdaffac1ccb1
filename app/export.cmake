# The export options sheet: its presenter, its window and the window's owner.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export/ExportViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export/ExportView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export/ExportWindowController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/export)
