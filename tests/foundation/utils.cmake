vividodi_add_test(utils_tests
  SOURCES
    VellUtilsTimecodeTest.cpp
  LIBS foundation)
