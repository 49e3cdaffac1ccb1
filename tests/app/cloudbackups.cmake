# The cloud backups list sheet and the restore of a cloud backup through the
# companion-log road, against the test service on 127.0.0.1.
vividodi_add_test(app_cloudbackups_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloudBackupsTest.cpp
  LIBS apptestsupport cloudtestsupport)
