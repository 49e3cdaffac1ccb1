target_sources(platform PRIVATE
  Keychain.cpp
  SecretServiceKeychain.cpp
)
target_link_libraries(platform PRIVATE Qt6Keychain::Qt6Keychain)
