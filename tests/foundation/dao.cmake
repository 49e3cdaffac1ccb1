vividodi_add_test(dao_tests
  SOURCES
    VellDAOTest.cpp
  LIBS foundation)
