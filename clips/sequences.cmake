# The FCPXML writer's sequences of noted moments and their lower-third titles.
target_sources(clips PRIVATE
  FCPXMLWriterSequences.cpp
  FCPXMLWriterTitles.cpp
)
