# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads),
# against the Qt, ISA-L and minizip (for the tests only) that
# scripts/windows-deps builds into its cache (HARVELO_WINDOWS_DEPS, default
# ~/.cache/harvelo/mingw64).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HARVELO_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${HARVELO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HARVELO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${HARVELO_MINGW_HOST}-windres)

if(NOT HARVELO_WINDOWS_DEPS)
    if(DEFINED ENV{HARVELO_WINDOWS_DEPS})
        set(HARVELO_WINDOWS_DEPS "$ENV{HARVELO_WINDOWS_DEPS}")
    else()
        set(HARVELO_WINDOWS_DEPS "$ENV{HOME}/.cache/harvelo/mingw64")
    endif()
endif()
set(HARVELO_WINDOWS_DEPS "${HARVELO_WINDOWS_DEPS}" CACHE PATH
    "What scripts/windows-deps built: Qt, ISA-L and minizip for MinGW-w64")
# try_compile projects run this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HARVELO_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH
    /usr/${HARVELO_MINGW_HOST}
    ${HARVELO_WINDOWS_DEPS}/qt
    ${HARVELO_WINDOWS_DEPS}/isal
    ${HARVELO_WINDOWS_DEPS}/minizip)
# Programs (moc, rcc, uic) run here; libraries and headers are the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run under Wine when ctest or a build step runs them here.
find_program(HARVELO_WINE NAMES wine)
if(HARVELO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${HARVELO_WINE})
endif()

# pkg-config sees the target's packages only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${HARVELO_MINGW_HOST}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# zlib linked in, so zlib1.dll need not travel with the programs.
set(ZLIB_LIBRARY /usr/${HARVELO_MINGW_HOST}/lib/libz.a CACHE FILEPATH "zlib, static")
