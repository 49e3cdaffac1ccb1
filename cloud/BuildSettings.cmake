# Writes the header that carries the cloud service's build settings. The API
# key is never stored whole: each 16-character slice sits at an offset of its
# own inside a longer stored text, and the program puts the key together at
# run time.

function(vividodi_check_cloud_base_url name value)
  # TLS for every real host; plain http only for the loopback test service.
  if(NOT value MATCHES "^https://[^/]+$"
     AND NOT value MATCHES "^http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?$")
    message(FATAL_ERROR "${name} must be https://host (plain http only for a loopback host), without a trailing /: '${value}'")
  endif()
endfunction()

function(vividodi_write_cloud_build_settings output)
  vividodi_check_cloud_base_url(cvcServiceBaseURL "${cvcServiceBaseURL}")
  vividodi_check_cloud_base_url(cvcDevServiceBaseURL "${cvcDevServiceBaseURL}")
  vividodi_check_cloud_base_url(cloudWebSiteURL "${cloudWebSiteURL}")
  vividodi_check_cloud_base_url(breachedPasswordServiceURL "${breachedPasswordServiceURL}")
  string(LENGTH "${cvcAPIKey}" key_length)
  if(NOT key_length EQUAL 128)
    message(FATAL_ERROR "cvcAPIKey must hold 128 characters, not ${key_length}")
  endif()

  set(rows "")
  foreach(i RANGE 7)
    math(EXPR start "${i} * 16")
    string(SUBSTRING "${cvcAPIKey}" ${start} 16 slice)
    math(EXPR offset "(${i} * 5 + 3) % 11 + 1")
    math(EXPR seed_lead "${i} * 2 + 101")
    math(EXPR seed_tail "${i} * 2 + 102")
    string(RANDOM LENGTH ${offset} RANDOM_SEED ${seed_lead} lead)
    string(RANDOM LENGTH 7 RANDOM_SEED ${seed_tail} tail)
    string(HEX "${lead}${slice}${tail}" hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
    string(APPEND rows "    {${offset}, {${bytes}}},\n")
  endforeach()

  set(content "// Written by the build from its cache variables; do not edit.\n#pragma once\n\n")
  string(APPEND content "namespace CloudBuildSettings {\n\n")
  string(APPEND content "constexpr const char* kServiceBaseURL = \"${cvcServiceBaseURL}\";\n")
  string(APPEND content "constexpr const char* kDevServiceBaseURL = \"${cvcDevServiceBaseURL}\";\n")
  string(APPEND content "constexpr const char* kCloudWebSiteURL = \"${cloudWebSiteURL}\";\n")
  string(APPEND content "constexpr const char* kBreachedPasswordServiceURL = \"${breachedPasswordServiceURL}\";\n\n")
  string(APPEND content "struct KeySlice {\n    int offset;\n    unsigned char text[40];\n};\n\n")
  string(APPEND content "constexpr int kKeySliceLength = 16;\n")
  string(APPEND content "constexpr KeySlice kKeySlices[8] = {\n${rows}};\n\n")
  string(APPEND content "} // namespace CloudBuildSettings\n")
  file(CONFIGURE OUTPUT ${output} CONTENT "${content}" @ONLY)
endfunction()
