vividodi_add_test(shotlog_script_tests
  SOURCES
    ShotLogTestApp.cpp
    HistoryScenesTest.cpp
    HistorySearchTest.cpp
    HistoryShootDaysTest.cpp
    ScriptCameraQueriesTest.cpp
    ProjectsShootDayScaleTest.cpp
  LIBS shotlog fields foundation PkgConfig::SQLITE3)
# Fixture rows and tables of cases are aggregates that name only the values
# a case sets; the rest keep their defaults on purpose.
target_compile_options(shotlog_script_tests PRIVATE -Wno-missing-field-initializers)
