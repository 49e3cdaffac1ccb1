target_sources(foundation PRIVATE VellDAO.cpp HeldAnswers.cpp ReadAlongside.cpp IntegrityFindings.cpp)
target_link_libraries(foundation PUBLIC PkgConfig::SQLITE3)
