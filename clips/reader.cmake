# The FCPXML reader: the event parser over libxml2, the element rules and the
# post-processing that links clips, assets and media.
target_sources(clips PRIVATE
  XMLEventParser.cpp
  FCPXMLParser.cpp
  FCPXMLParserAttributes.cpp
  FCPXMLParserElements.cpp
  FCPXMLParserPostProcess.cpp
  KeptImportCopy.cpp
)
target_link_libraries(clips PRIVATE PkgConfig::LIBXML2)
