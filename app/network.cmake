# Whether the internet and the local Wi-Fi are reachable, from the desktop's
# network information.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/network/NetworkMonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network/QtNetworkMonitor.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/network)
