# The popovers of the main view: the clip date and start-timecode popovers,
# each a controller tested headless and a view that lays it out.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/popovers/PopoverPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/Popover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/DateViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/DateView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/TimecodeEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/TimecodeViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/TimecodeView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popovers/ScreenshotSessionPopovers.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/popovers)
