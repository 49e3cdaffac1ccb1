vividodi_add_test(platform_plist_tests
  SOURCES PlistFileTest.cpp
  LIBS platform)
