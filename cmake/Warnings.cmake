# One warnings target that every library, test and program links.
add_library(vividodi_warnings INTERFACE)
target_compile_options(vividodi_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(VIVIDODI_WERROR)
  target_compile_options(vividodi_warnings INTERFACE -Werror)
endif()
