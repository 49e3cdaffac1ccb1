vividodi_add_test(records_tests
  SOURCES
    VellActiveRecordTest.cpp
    VellActiveRecordSchemaTest.cpp
    VellActiveRecordDefaultsTest.cpp
    ResourcesBaseTest.cpp
  LIBS foundation PkgConfig::SQLITE3)
