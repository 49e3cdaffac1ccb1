# The repair of a damaged main database with the sqlite3 program.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/repair/DatabaseRepair.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/repair)
