# The FCPXML writer: document assembly, clip elements and annotations.
target_sources(clips PRIVATE
  FCPXMLWriter.cpp
  FCPXMLWriterClips.cpp
  FCPXMLWriterElementRows.cpp
  FCPXMLWriterRowText.cpp
  FCPXMLWriterAnnotations.cpp
  FCPXMLWriterTakes.cpp
  FCPXMLWriterTakeKeywords.cpp
  FCPXMLWriterTree.cpp
  FCPXMLWriterExported.cpp
  PartialOutput.cpp
  XMLTreeStream.cpp
  XMLLeafElements.cpp
)
target_link_libraries(clips PUBLIC PkgConfig::LIBXML2)
