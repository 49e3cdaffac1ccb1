target_sources(platform PRIVATE
  UserDefaults.cpp
)
