vividodi_add_test(shotlog_deletes_tests
  SOURCES
    ShotLogTestApp.cpp
    HistoryDeletesTest.cpp
    HistoryLinkRepairTest.cpp
    HistoryShotLookupsTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
