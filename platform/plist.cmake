target_sources(platform PRIVATE PlistFile.cpp PlistBounds.cpp)
