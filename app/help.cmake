# Help and mail: what the program hands to the desktop (web pages, the user
# guide, mail) and the texts of the support mails.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/help/SupportMail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help/SystemDesktopHandoff.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/help)

# The user guide: a PDF among the resources, made at build time from its
# Markdown text by a small tool of ours (Qt lays it out and writes the PDF).
add_executable(vividodi_make_user_guide ${CMAKE_CURRENT_LIST_DIR}/help/MakeUserGuide.cpp)
target_link_libraries(vividodi_make_user_guide PRIVATE Qt6::Gui vividodi_warnings)
set(VIVIDODI_USER_GUIDE_SOURCE ${PROJECT_SOURCE_DIR}/resources/help/UserGuide.md)
set(VIVIDODI_USER_GUIDE_PDF "${VIVIDODI_RESOURCES_DIR}/en.lproj/Corvantide Vividodi User Guide.pdf")
add_custom_command(OUTPUT ${VIVIDODI_USER_GUIDE_PDF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VIVIDODI_RESOURCES_DIR}/en.lproj
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vividodi_make_user_guide> ${VIVIDODI_USER_GUIDE_SOURCE} ${VIVIDODI_USER_GUIDE_PDF}
          ${PROJECT_VERSION}
  DEPENDS vividodi_make_user_guide ${VIVIDODI_USER_GUIDE_SOURCE}
  COMMENT "Making the user guide"
  VERBATIM)
add_custom_target(vividodi_user_guide ALL DEPENDS ${VIVIDODI_USER_GUIDE_PDF})
add_dependencies(vividodi_resources vividodi_user_guide)
