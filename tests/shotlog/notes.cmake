vividodi_add_test(shotnotes_tests
  SOURCES
    ShotNotesTest.cpp
    ShotNotesTimedTest.cpp
    ShotNotesMaintenanceTest.cpp
    ShotNoteFilesTest.cpp
    HistoryTimeMatchTest.cpp
  LIBS shotlog foundation)
# Fixture rows are written with designated initializers that name only the
# values a case sets; the rest keep their defaults on purpose.
target_compile_options(shotnotes_tests PRIVATE -Wno-missing-field-initializers)
