# harvelo/version.h, made from project()'s version; link harvelo_version to use it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
    ${PROJECT_BINARY_DIR}/generated/harvelo/version.h @ONLY)
add_library(harvelo_version INTERFACE)
target_include_directories(harvelo_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# harvelo_version_resource(TARGET DESCRIPTION): on Windows, the version
# resource of a program, from project()'s version.
function(harvelo_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    set(HARVELO_RC_NAME ${target})
    set(HARVELO_RC_DESCRIPTION "${description}")
    set(rc ${PROJECT_BINARY_DIR}/generated/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
