# Dates through ICU: formatters, interval formatter, the date detector, and
# the collation, transliteration and case mapping the text helpers share
# with them.
target_sources(platform PRIVATE
  CharacterSet.cpp
  DateDetector.cpp
  DateFormatter.cpp
  DateIntervalFormatter.cpp
  TextServices.cpp
)
