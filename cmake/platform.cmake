# harvelo_platform_sources(TARGET UNIT...): where Windows and POSIX differ, a
# unit has one file per platform, UNIT_win.cpp and UNIT_posix.cpp (as Qt's
# own sources pair qfile_win.cpp with qfile_unix.cpp), or UNIT_linux.cpp for
# what only Linux offers; this adds the one the build is for: on Linux
# UNIT_linux.cpp where there is one, else UNIT_posix.cpp.
function(harvelo_platform_sources target)
    foreach(unit IN LISTS ARGN)
        if(WIN32)
            set(file ${unit}_win.cpp)
        elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux"
               AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${unit}_linux.cpp)
            set(file ${unit}_linux.cpp)
        else()
            set(file ${unit}_posix.cpp)
        endif()
        target_sources(${target} PRIVATE ${file})
    endforeach()
endfunction()
