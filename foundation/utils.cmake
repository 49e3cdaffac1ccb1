# Timecode, dates, text, version and scene helpers (VellUtils).
target_sources(foundation PRIVATE
  VellUtilsTimecode.cpp
  VellUtilsText.cpp
)
