# The network monitors, the silent sign-in and the delegate's own actions,
# against the cloud test service on 127.0.0.1.
vividodi_add_test(app_network_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitorsTest.cpp
  LIBS apptestsupport cloudtestsupport)
