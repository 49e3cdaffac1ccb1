vividodi_add_test(utils_tests
  SOURCES
    LocalTimeCacheTest.cpp
    VellUtilsDatesTest.cpp
    VellUtilsScenesTest.cpp
    VellUtilsTextTest.cpp
    VellUtilsTimecodeTest.cpp
    VellUtilsVersionTest.cpp
  LIBS foundation)
