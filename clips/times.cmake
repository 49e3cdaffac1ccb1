# FCPXML time values, frame rates and the writer's time and format texts.
target_sources(clips PRIVATE
  FCPXMLTime.cpp
  FinalCutFormats.cpp
  FCPXMLParserTimes.cpp
  FCPXMLParserVersion.cpp
  FCPXMLWriterTimes.cpp
  FCPXMLWriterFrames.cpp
)
