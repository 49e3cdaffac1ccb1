# The main window and the main view's frame.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow/MainWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow/MainViewController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/mainwindow)
