# Backup folders, restores and the damaged backups that must change nothing.
vividodi_add_test(app_backups_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackupRestoreTest.cpp
  LIBS apptestsupport PkgConfig::SQLITE3)
