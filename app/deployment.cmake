# Deployment values of the application: the maker's web pages, the support
# address every mail goes to, and the update feed. The defaults are
# placeholders of this project that name no real host; a release build sets
# its own with -D. They reach the code as constants of one generated header
# (AppBuildSettings.h).
set(productWebPageURL "https://www.corvantide.invalid/vividodi" CACHE STRING
  "The product's web page")
set(makerWebPageURL "https://www.corvantide.invalid" CACHE STRING
  "The maker's home page")
set(privacyPolicyURL "https://www.corvantide.invalid/privacy" CACHE STRING
  "The privacy policy")
set(howToVideosURL "https://www.corvantide.invalid/vividodi/videos" CACHE STRING
  "The how-to videos")
set(supportMailAddress "support@corvantide.invalid" CACHE STRING
  "Recipient of the feedback, feature-request and problem-report mails")
set(touchBarIdentifierPrefix "com.corvantide.vividodi.touchbar" CACHE STRING
  "The reverse-DNS prefix of the shortcut strips' item identifiers")
set(softwareUpdateFeedURL "https://updates.corvantide.invalid/vividodi/linux/feed.json" CACHE STRING
  "The update feed the update checker reads")

foreach(page productWebPageURL makerWebPageURL privacyPolicyURL howToVideosURL)
  if(NOT "${${page}}" MATCHES "^https?://[^/ ]+(/[^ \"\\\\]*)?$")
    message(FATAL_ERROR "${page} must be an http or https address: '${${page}}'")
  endif()
endforeach()
# The feed decides what the program tells its users: TLS for every real
# host; plain http only for a loopback test server.
if(NOT softwareUpdateFeedURL MATCHES "^https://[^/ ]+(/[^ \"\\\\]*)?$"
   AND NOT softwareUpdateFeedURL MATCHES "^http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?(/[^ \"\\\\]*)?$")
  message(FATAL_ERROR "softwareUpdateFeedURL must be an https address: '${softwareUpdateFeedURL}'")
endif()
if(NOT touchBarIdentifierPrefix MATCHES "^[A-Za-z0-9][A-Za-z0-9.-]*$")
  message(FATAL_ERROR "touchBarIdentifierPrefix must be a reverse-DNS name: '${touchBarIdentifierPrefix}'")
endif()
if(NOT supportMailAddress MATCHES "^[^@ \"\\\\]+@[^@ \"\\\\]+$")
  message(FATAL_ERROR "supportMailAddress must be one mail address: '${supportMailAddress}'")
endif()

set(_app_settings_content "// Written by the build from its cache variables; do not edit.
#pragma once

namespace AppBuildSettings {

constexpr const char* productWebPageURL = \"${productWebPageURL}\";
constexpr const char* makerWebPageURL = \"${makerWebPageURL}\";
constexpr const char* privacyPolicyURL = \"${privacyPolicyURL}\";
constexpr const char* howToVideosURL = \"${howToVideosURL}\";
constexpr const char* supportMailAddress = \"${supportMailAddress}\";
constexpr const char* softwareUpdateFeedURL = \"${softwareUpdateFeedURL}\";
constexpr const char* touchBarIdentifierPrefix = \"${touchBarIdentifierPrefix}\";

} // namespace AppBuildSettings
")
# Written through a copy so that an unchanged header keeps its time stamp.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated/AppBuildSettings.h.new "${_app_settings_content}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/generated/AppBuildSettings.h.new
  ${CMAKE_CURRENT_BINARY_DIR}/generated/AppBuildSettings.h COPYONLY)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
