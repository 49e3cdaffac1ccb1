# Software updates: the update feed, one check of it, and the schedule and
# answers of the update menu.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/updates/UpdateFeed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updates/UpdateChecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updates/SoftwareUpdateController.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/updates)
