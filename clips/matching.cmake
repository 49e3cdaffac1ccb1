# Clip-to-log matching and the match queries of the export; they ask the shot
# log for the takes and timed notes that fit each clip.
target_sources(clips PRIVATE
  ClipLogMatches.cpp
  ClipLogMatchesRebuild.cpp
  ClipLogMatchesExport.cpp
  HeldLogAnswers.cpp
  HeldMatchTable.cpp
  TimedNoteSpans.cpp
)
target_link_libraries(clips PUBLIC shotlog)
