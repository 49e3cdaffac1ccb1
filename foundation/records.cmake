# The record base of every table class, split by concern, and the resource record.
target_sources(foundation PRIVATE
  VellActiveRecord.cpp
  VellActiveRecordSchema.cpp
  VellActiveRecordDefaults.cpp
  ResourcesBase.cpp
)
target_link_libraries(foundation PRIVATE PkgConfig::SQLITE3)
