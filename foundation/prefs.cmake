target_sources(foundation PRIVATE
  VellPrefs.cpp
  CorvantidePrefs.cpp
  CorvantidePrefsMaintenance.cpp
  VividodiPrefs.cpp
  VellUtilsCloud.cpp
)
