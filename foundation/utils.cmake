# Timecode, dates, text, version and scene helpers (VellUtils).
target_sources(foundation PRIVATE
  LocalTimeCache.cpp
  VellUtilsDates.cpp
  VellUtilsScenes.cpp
  VellUtilsJson.cpp
  VellUtilsText.cpp
  VellUtilsTimecode.cpp
  VellUtilsVersion.cpp
)

# The version, build and product texts come from the build's configuration.
set_source_files_properties(VellUtilsVersion.cpp PROPERTIES COMPILE_DEFINITIONS
  "VIVIDODI_VERSION=\"${PROJECT_VERSION}\";VIVIDODI_BUILD=\"${VIVIDODI_BUILD_NUMBER}\"")
