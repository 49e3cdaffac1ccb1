vividodi_add_test(dao_tests
  SOURCES
    VellDAOTest.cpp
    IntegrityFindingsTest.cpp
  LIBS foundation)
