# The application's delegate, its launch and the desktop around it.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateLaunch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateLifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateSheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateCloud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateNetwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateRepair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/ApplicationMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/AppIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/Appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/LaunchOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/OpenRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/ScreenshotSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell/VividodiAppDelegateTouchBar.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/shell)
