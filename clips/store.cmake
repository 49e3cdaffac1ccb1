# The clip store: clips, their formats and the element tree of the imported document.
target_sources(clips PRIVATE
  ClipStoreSupport.cpp
  SerialWorker.cpp
  Clips.cpp
  ClipFormats.cpp
  ClipTags.cpp
  ClipImportStore.cpp
)
