vividodi_add_test(prefs_tests
  SOURCES
    PrefsTestFixture.h
    VellPrefsTest.cpp
    CorvantidePrefsTest.cpp
    CorvantidePrefsMaintenanceTest.cpp
    VividodiPrefsTest.cpp
  LIBS foundation)
