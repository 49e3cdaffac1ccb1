# HTML character references for report text.
target_sources(platform PRIVATE HtmlEntities.cpp)

# Opening an exported document with the desktop's application, or showing
# its folder.
target_sources(platform PRIVATE DesktopServices.cpp)
target_link_libraries(platform PRIVATE Qt6::Gui)

# The device identifier given to the cloud service.
target_sources(platform PRIVATE DeviceIdentifier.cpp)
