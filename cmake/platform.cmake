# harvelo_platform_sources(TARGET UNIT...): where Windows and POSIX differ, a
# unit has one file per platform, UNIT_win.cpp and UNIT_posix.cpp (as Qt's
# own sources pair qfilesystemengine_win.cpp with qfilesystemengine_unix.cpp),
# or UNIT_linux.cpp for what only Linux offers (and then a UNIT_posix.cpp for
# the other POSIX systems); this adds the one the build is for: on Linux
# UNIT_linux.cpp where there is one, else UNIT_posix.cpp. A half of a few
# lines has no file of its own: the folder's system_win.cpp or
# system_posix.cpp gathers them (as Qt gathers its small Unix helpers in
# qcore_unix.cpp), and is added instead; a half in neither fails to link.
function(harvelo_platform_sources target)
    if(WIN32)
        set(system system_win.cpp)
    else()
        set(system system_posix.cpp)
    endif()
    foreach(unit IN LISTS ARGN)
        if(WIN32)
            set(file ${unit}_win.cpp)
        elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux"
               AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${unit}_linux.cpp)
            set(file ${unit}_linux.cpp)
        else()
            set(file ${unit}_posix.cpp)
        endif()
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${system})
                message(FATAL_ERROR "${unit}: neither ${file} nor ${system} is there")
            endif()
            set(file ${system})
        endif()
        target_sources(${target} PRIVATE ${file})
    endforeach()
endfunction()
