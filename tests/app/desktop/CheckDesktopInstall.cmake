# Installs the build under a scratch prefix and checks what the desktop
# needs: the program, its resources where it looks for them, the desktop
# entry, the document types and the icon, and that the entry names exactly
# the types the document-type file defines.
# Installed as a package build would (DESTDIR), so no desktop cache of the
# machine is touched.
# Run as: cmake -DBUILD_DIR=... -DSTAGE=... -P CheckDesktopInstall.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr/local
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(PREFIX ${STAGE}/usr/local)

set(entry ${PREFIX}/share/applications/corvantide-vividodi.desktop)
set(types ${PREFIX}/share/mime/packages/corvantide-vividodi.xml)
foreach(path
    ${PREFIX}/bin/vividodi
    ${PREFIX}/share/corvantide-vividodi/resources/divorore_zuza.zud
    ${PREFIX}/share/corvantide-vividodi/resources/VividodiUserDefaults.plist
    ${PREFIX}/share/corvantide-vividodi/resources/en.lproj/App.strings
    ${PREFIX}/share/icons/hicolor/scalable/apps/corvantide-vividodi.svg
    ${entry} ${types})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS ${entry} exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=vividodi %F")
  message(FATAL_ERROR "the entry starts '${exec}', not the program with its files")
endif()
file(READ ${entry} entry_text)
string(REGEX MATCH "\nMimeType=([^\n]*)" mime_line "${entry_text}")
set(listed "${CMAKE_MATCH_1}")
list(REMOVE_ITEM listed "")
list(SORT listed)

file(READ ${types} xml)
string(REGEX MATCHALL "mime-type type=\"[^\"]+\"" defined "${xml}")
list(TRANSFORM defined REPLACE "mime-type type=\"([^\"]+)\"" "\\1")
list(SORT defined)
if(NOT listed STREQUAL defined)
  message(FATAL_ERROR "the entry names '${listed}' but the types are '${defined}'")
endif()
foreach(glob "*.fcpxml" "*.fcpxmld" "*.cvlog" "*.qzbak")
  string(FIND "${xml}" "<glob pattern=\"${glob}\"/>" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "no document type for ${glob}")
  endif()
endforeach()

find_program(XMLLINT xmllint)
if(XMLLINT)
  foreach(document ${types} ${PREFIX}/share/icons/hicolor/scalable/apps/corvantide-vividodi.svg)
    execute_process(COMMAND ${XMLLINT} --noout ${document} RESULT_VARIABLE lint)
    if(NOT lint EQUAL 0)
      message(FATAL_ERROR "not well-formed: ${document}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${STAGE})
