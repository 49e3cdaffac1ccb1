# HTML character references for report text.
target_sources(platform PRIVATE HtmlEntities.cpp)
