# Folders and files, zip archives, report encoders, PDF annotations and the
# small value extensions (colours, web strings, digests).
target_sources(foundation PRIVATE
  FileReplacement.cpp
  HistoryUtilsFiles.cpp
  HistoryUtilsZip.cpp
)
target_link_libraries(foundation PRIVATE PkgConfig::LIBZIP)
