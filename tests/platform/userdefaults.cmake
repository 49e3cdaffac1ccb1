vividodi_add_test(userdefaults_tests
  SOURCES
    UserDefaultsTest.cpp
    KeychainTest.cpp
  LIBS platform)
