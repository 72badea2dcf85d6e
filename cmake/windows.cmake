# The Windows build's folder as windeployqt lays it out: beside the programs,
# the Qt and MinGW DLLs they load, platforms/ and styles/. The `deploy` target
# copies them into the build folder (the programs and tests run from there),
# and the install rules put the same into the installer and the zip.

set(HARVELO_QT_DLLS Qt5::Core Qt5::Gui Qt5::Widgets)
set(HARVELO_QT_PLUGINS
    platforms Qt5::QWindowsIntegrationPlugin
    styles Qt5::QWindowsVistaStylePlugin)
# Only the build folder's: the tests run headless and with QtTest.
set(HARVELO_TEST_QT_DLLS Qt5::Test)
set(HARVELO_TEST_QT_PLUGINS
    platforms Qt5::QOffscreenIntegrationPlugin
    platforms Qt5::QMinimalIntegrationPlugin)
if(HARVELO_BUILD_TESTS)
    find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
endif()

# The compiler's runtime, which Qt's DLLs load too.
set(HARVELO_MINGW_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "the compiler does not know where ${dll} is")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND HARVELO_MINGW_DLLS ${path})
endforeach()

set(copies)
set(dlls ${HARVELO_QT_DLLS})
set(plugins ${HARVELO_QT_PLUGINS})
if(HARVELO_BUILD_TESTS)
    list(APPEND dlls ${HARVELO_TEST_QT_DLLS})
    list(APPEND plugins ${HARVELO_TEST_QT_PLUGINS})
endif()
foreach(target ${dlls})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
        $<TARGET_FILE:${target}> ${PROJECT_BINARY_DIR})
endforeach()
foreach(path ${HARVELO_MINGW_DLLS})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${path} ${PROJECT_BINARY_DIR})
endforeach()
while(plugins)
    list(POP_FRONT plugins folder target)
    list(APPEND copies
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            $<TARGET_FILE:${target}> ${PROJECT_BINARY_DIR}/${folder})
endwhile()
add_custom_target(deploy ALL ${copies} VERBATIM)

foreach(target ${HARVELO_QT_DLLS})
    install(FILES $<TARGET_FILE:${target}> DESTINATION .)
endforeach()
install(FILES ${HARVELO_MINGW_DLLS} DESTINATION .)
set(plugins ${HARVELO_QT_PLUGINS})
while(plugins)
    list(POP_FRONT plugins folder target)
    install(FILES $<TARGET_FILE:${target}> DESTINATION ${folder})
endwhile()

# Harvelo's own terms and the notices and licences of what comes with it,
# beside the programs; the installer's licence page shows the same
# (nsis.cmake). The GNU licences' texts are Debian's (base-files).
set(HARVELO_LICENCE_FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)
foreach(licence LGPL-3 GPL-3)
    if(NOT EXISTS /usr/share/common-licenses/${licence})
        message(FATAL_ERROR "/usr/share/common-licenses/${licence} is missing (Debian's base-files)")
    endif()
    configure_file(/usr/share/common-licenses/${licence} ${PROJECT_BINARY_DIR}/licences/${licence}.txt
        COPYONLY)
    list(APPEND HARVELO_LICENCE_FILES ${PROJECT_BINARY_DIR}/licences/${licence}.txt)
endforeach()
install(FILES ${HARVELO_LICENCE_FILES} DESTINATION .)
