# Folders and files, zip archives, report encoders, PDF annotations and the
# small value extensions (colours, web strings, digests).
target_sources(foundation PRIVATE
  FileReplacement.cpp
  HistoryUtilsFiles.cpp
  HistoryUtilsZip.cpp
  HistoryUtilsEncoders.cpp
  HistoryUtilsStyleSheet.cpp
  HistoryUtilsPdf.cpp
  ColorHex.cpp
  WebStrings.cpp
  DataMD5.cpp
)
target_link_libraries(foundation
  PUBLIC Qt6::Gui
  PRIVATE PkgConfig::LIBZIP PkgConfig::QPDF)
# qpdf's headers without its deprecated PointerHolder.
set_property(SOURCE HistoryUtilsPdf.cpp APPEND PROPERTY COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4)
