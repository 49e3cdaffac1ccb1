vividodi_add_test(workspaces_tests
  SOURCES
    WorkspacesTest.cpp
    ProjectImportTest.cpp
    ProjectImportChoicesTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)
