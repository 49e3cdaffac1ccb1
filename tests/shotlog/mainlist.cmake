vividodi_add_test(shotlog_mainlist_tests
  SOURCES
    ShotLogTestApp.cpp
    HistoryMainListTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
