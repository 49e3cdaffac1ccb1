# One test per real exported document (VIVIDODI_FCPXML_SAMPLES, or the
# shared folder) and per document made for the cases they lack.
vividodi_add_e2e_test(e2e_mainroad_tests ${CMAKE_CURRENT_LIST_DIR}/MainRoadTest.cpp)
