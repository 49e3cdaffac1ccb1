# The progress sheet and the About window.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sheets/SheetDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheets/ProgressViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheets/ProgressWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheets/AboutViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheets/AboutWindowController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/sheets)
