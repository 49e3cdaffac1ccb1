vividodi_add_test(platform_scheduler_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchedulerTest.cpp
  LIBS platform)
