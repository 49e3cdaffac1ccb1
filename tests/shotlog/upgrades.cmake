vividodi_add_test(shotlog_upgrade_tests
  SOURCES
    ShotLogTestApp.cpp
    ProjectsNameAnalysisTest.cpp
    ProjectsUpgradeTest.cpp
    HistoryUpgradeTest.cpp
    ShotNotesUpgradeTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
