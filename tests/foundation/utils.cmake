vividodi_add_test(utils_tests
  SOURCES
    VellUtilsDatesTest.cpp
    VellUtilsScenesTest.cpp
    VellUtilsTextTest.cpp
    VellUtilsTimecodeTest.cpp
    VellUtilsVersionTest.cpp
  LIBS foundation)
