# Light, dark and follow-the-system: settings, check marks (with the update
# interval's), repainting, the desktop portal on a bus of the test's own, and
# the contrast of the controls' outlines.
vividodi_add_test(app_appearance_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppearanceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlContrastTest.cpp
  LIBS apptestsupport Qt6::DBus)
