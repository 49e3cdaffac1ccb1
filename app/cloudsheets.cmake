# The cloud account sheet: its presenter (sign-in, sign-out, the keychain
# switch, the create-account pane) and the widgets that lay it out; the
# import-from-cloud sheet's presenter and window.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/PrefsViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/PrefsViewControllerCreateAccount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/PrefsView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/PrefsWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/ScreenshotSessionAccount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/CloudImportViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/CloudImportWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloudsheets/ScreenshotSessionCloudImport.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/cloudsheets)
target_link_libraries(appshell PUBLIC cloud)
