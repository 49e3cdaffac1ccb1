# Small controls shared by the windows and sheets.
target_sources(appshell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controls/VellSpinnerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/VellDimmerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/VellNSTextField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/VellButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/CheckboxTableCellView.cpp
)
target_include_directories(appshell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/controls)
