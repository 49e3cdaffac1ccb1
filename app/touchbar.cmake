# The strips of shortcut buttons below the windows (the stand-in for the
# Touch Bar): the items' identifiers, the strip widget and the forwarding of
# a window controller to its view controller.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/touchbar/TouchBarIdentifiers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchbar/TouchBarStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchbar/TouchBarForwarding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touchbar/ScreenshotSessionStrips.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/touchbar)
