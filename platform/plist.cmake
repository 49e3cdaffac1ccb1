target_sources(platform PRIVATE PlistFile.cpp)
