# Drops onto the main window: the transparent layer that takes them.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dragdrop/VellDragAndDropView.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/dragdrop)
