# Backup folders: writing one, and restoring one through a checked staging folder.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/backups/BackupFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backups/BackupRestore.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/backups)
target_link_libraries(appshell PRIVATE PkgConfig::SQLITE3)
