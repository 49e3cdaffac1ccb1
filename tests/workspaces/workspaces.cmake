vividodi_add_test(workspaces_tests
  SOURCES
    WorkspacesTest.cpp
    ProjectImportTest.cpp
    ProjectImportChoicesTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_settings_tests
  SOURCES
    WorkspaceSettingsTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_registry_tests
  SOURCES
    WorkspacesRegistryTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_settings_copy_tests
  SOURCES
    WorkspacesSettingsTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_shared_data_tests
  SOURCES
    SharedDataTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_merge_tests
  SOURCES
    SharedProjectMergeTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)

vividodi_add_test(workspaces_matching_tests
  SOURCES
    SharedProjectMatchingTest.cpp
  LIBS workspaces PkgConfig::SQLITE3)
