# The release notes window.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/releasenotes/ReleaseNotesViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/releasenotes/ReleaseNotesWindowController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/releasenotes)
