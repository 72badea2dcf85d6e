# harvelo_platform_sources(TARGET UNIT...): where Windows and POSIX differ, a
# unit has one file per platform, UNIT_win.cpp and UNIT_posix.cpp (as Qt's
# own sources pair qfile_win.cpp with qfile_unix.cpp); this adds the one the
# build is for.
function(harvelo_platform_sources target)
    if(WIN32)
        set(suffix win)
    else()
        set(suffix posix)
    endif()
    foreach(unit IN LISTS ARGN)
        target_sources(${target} PRIVATE ${unit}_${suffix}.cpp)
    endforeach()
endfunction()
