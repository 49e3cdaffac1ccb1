vividodi_add_test(foundation_files_tests
  SOURCES
    HistoryUtilsFilesTest.cpp
    HistoryUtilsZipTest.cpp
    HistoryUtilsEncodersTest.cpp
    HistoryUtilsPdfTest.cpp
    ValueExtensionsTest.cpp
  LIBS foundation PkgConfig::LIBZIP PkgConfig::QPDF)
target_compile_definitions(foundation_files_tests PRIVATE POINTERHOLDER_TRANSITION=4)
