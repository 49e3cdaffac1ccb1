target_sources(foundation PRIVATE VellDAO.cpp)
target_link_libraries(foundation PUBLIC PkgConfig::SQLITE3)
