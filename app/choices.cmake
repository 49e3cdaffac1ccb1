# The choices sheet: its rules (ChoicesViewController), its window, the
# window of every list sheet, and the application delegate's launcher of it.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/choices/ChoicesViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choices/ChoicesWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choices/ListSheetWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateChoices.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/choices)
