# The main window: its content view, sheets and dimmer.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow/MainWindowController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/mainwindow)
