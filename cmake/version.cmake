# harvelo/version.h, made from project()'s version; link harvelo_version to use it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
    ${PROJECT_BINARY_DIR}/generated/harvelo/version.h @ONLY)
add_library(harvelo_version INTERFACE)
target_include_directories(harvelo_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
