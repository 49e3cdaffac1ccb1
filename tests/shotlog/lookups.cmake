vividodi_add_test(shotlog_lookups_tests
  SOURCES
    ShotLogTestApp.cpp
    HistoryLookupsTest.cpp
    HistoryTextsTest.cpp
    ShotNotesReportTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
