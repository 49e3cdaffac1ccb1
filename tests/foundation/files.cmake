vividodi_add_test(foundation_files_tests
  SOURCES
    HistoryUtilsFilesTest.cpp
    HistoryUtilsZipTest.cpp
  LIBS foundation PkgConfig::LIBZIP)
