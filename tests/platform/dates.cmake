vividodi_add_test(platform_dates_tests
  SOURCES
    DatesPlatformTest.cpp
  LIBS platform)
