# Precompiled headers. Nearly every source includes Qt's and the standard
# library's headers, and every test GoogleTest's; parsing them again for each
# source costs more than compiling most sources. Each library parses them
# once, and all the tests share one parse. Only headers from outside the
# project go in, so no change of ours rebuilds them. Configure with
# -DVIVIDODI_PCH=OFF to build without (which also shows a source that relies
# on them instead of including what it uses).
option(VIVIDODI_PCH "Precompile the Qt, standard and GoogleTest headers" ON)

set(vividodi_pch_core
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
  <QUrl> <QVariant>
  <algorithm> <functional> <memory> <optional> <utility> <vector>)
set(vividodi_pch_widgets
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout>
  <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QPainter> <QPushButton>
  <QTableView> <QVBoxLayout> <QWidget>)

# ccache caches sources compiled with a precompiled header only when told
# that the header's macros and time stamps may be taken as they are.
if(VIVIDODI_PCH AND CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
endif()

# vividodi_precompile_headers(<target> [WIDGETS]): the target's own
# precompiled header, with the widget headers for a target that uses them.
function(vividodi_precompile_headers target)
  cmake_parse_arguments(ARG "WIDGETS" "" "" ${ARGN})
  if(NOT VIVIDODI_PCH)
    return()
  endif()
  set(headers ${vividodi_pch_core})
  if(ARG_WIDGETS)
    list(APPEND headers ${vividodi_pch_widgets})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The header the tests share is made by a target of its own: a header made
# with a macro defined differently from a source's (such as the folder
# QtTest names in every test target) cannot serve that source, so it is made
# with only the definitions every test has (Qt Widgets and GoogleTest).
function(vividodi_add_test_precompiled_headers)
  if(NOT VIVIDODI_PCH)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/vividodi_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The tests' precompiled header is made with this source.\n")
  add_library(vividodi_test_pch OBJECT ${source})
  target_link_libraries(vividodi_test_pch PRIVATE Qt6::Widgets GTest::gtest vividodi_warnings)
  target_precompile_headers(vividodi_test_pch PRIVATE ${vividodi_pch_core} ${vividodi_pch_widgets} <gtest/gtest.h>)
endfunction()

# vividodi_use_test_precompiled_headers(<target>...): test targets that link
# the test support take the tests' shared precompiled header.
function(vividodi_use_test_precompiled_headers)
  if(NOT VIVIDODI_PCH)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM vividodi_test_pch)
  endforeach()
endfunction()
