# The menu bar: its items, their targets and their validation.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/menus/MainMenu.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/menus)
