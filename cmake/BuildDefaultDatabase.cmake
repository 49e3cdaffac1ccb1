# Builds a resource database from SQL text files, applied in the order given.
# Journal mode DELETE leaves a single file that opens read-only.
set(tmp "${OUTPUT}.tmp")
file(REMOVE "${tmp}")
set(script "${OUTPUT}.sql")
file(WRITE "${script}" "PRAGMA journal_mode=DELETE;\nBEGIN;\n")
foreach(sql ${SQL_FILES})
  file(READ "${sql}" body)
  file(APPEND "${script}" "${body}\n")
endforeach()
file(APPEND "${script}" "COMMIT;\nVACUUM;\n")
execute_process(COMMAND "${SQLITE3}" -bail "${tmp}"
  INPUT_FILE "${script}"
  RESULT_VARIABLE rc
  OUTPUT_QUIET
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "${OUTPUT}: ${err}")
endif()
file(RENAME "${tmp}" "${OUTPUT}")
file(REMOVE "${script}")
