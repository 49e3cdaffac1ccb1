vividodi_add_test(shotlog_tests
  SOURCES
    ShotLogTestApp.cpp
    ShotsTest.cpp
    ShotsSaveTest.cpp
    HistoryTest.cpp
    ProjectsTest.cpp
    ProjectsQueriesTest.cpp
    SoundChannelsTest.cpp
    ScriptCameraDataTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
