# The desktop's colour scheme (the XDG desktop portal over D-Bus), followed
# live by the "follow the system" appearance; the style whose control
# outlines stand out in both appearances.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/appearance/SystemColorScheme.h
  ${CMAKE_CURRENT_LIST_DIR}/appearance/PortalColorScheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appearance/VividodiStyle.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/appearance)
target_link_libraries(appshell PUBLIC Qt6::DBus)
