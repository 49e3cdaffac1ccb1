vividodi_add_test(shotlog_upgrade_tests
  SOURCES
    ShotLogTestApp.cpp
    ProjectsNameAnalysisTest.cpp
    ProjectsUpgradeTest.cpp
    HistoryUpgradeTest.cpp
    ShotNotesUpgradeTest.cpp
    DataUpgradeRunTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
