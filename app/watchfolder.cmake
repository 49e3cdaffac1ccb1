# The watch folder: the delegate's timer and tick, and what the folder holds.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/watchfolder/VividodiAppDelegateWatchFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watchfolder/WatchFolderItems.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/watchfolder)
