# The cloud backups list sheet: its rules (CloudBackupsViewController), its
# window, and the application delegate's launcher of it.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cloudbackups/CloudBackupsViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudbackups/CloudBackupsWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudbackups/ScreenshotSessionCloudBackups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateCloudBackups.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/cloudbackups)
