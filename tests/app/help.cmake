# Help and mail: pages, the user guide, support mails, the About and release
# notes windows.
vividodi_add_test(app_help_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelpMailTest.cpp
  LIBS apptestsupport PkgConfig::QPDF)
target_compile_definitions(app_help_tests PRIVATE POINTERHOLDER_TRANSITION=4)
