# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it (harvelo_VERSION_ARCH.deb in the build folder).
include(GNUInstallDirs)

if(WIN32)
    # One folder holds everything, as on Windows programs find their DLLs beside them.
    install(TARGETS harvelo harvelo-convert RUNTIME DESTINATION .)
    include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
else()
    install(TARGETS harvelo harvelo-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/app/harvelo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/app/icons/harvelo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME harvelo.png)
    endforeach()

    # The command's manual page, in English and in Vietnamese (man finds the
    # one for LANG), gzipped as Debian keeps them.
    set(pages harvelo-convert.1 man1 harvelo-convert.vi.1 vi/man1)
    set(gzipped)
    while(pages)
        list(POP_FRONT pages page folder)
        set(gz ${PROJECT_BINARY_DIR}/man/${folder}/harvelo-convert.1.gz)
        add_custom_command(OUTPUT ${gz}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/${folder}
            COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gz}
            DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page})
        install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder})
        list(APPEND gzipped ${gz})
    endwhile()
    add_custom_target(manpages ALL DEPENDS ${gzipped})

    # Where bash-completion looks for a command's completion when it is first
    # completed; the package's own folder below the prefix.
    set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    pkg_get_variable(dir bash-completion completionsdir)
    if(dir MATCHES "^/usr/(.+)$")
        set(completions ${CMAKE_MATCH_1})
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/cli/completion/harvelo-convert DESTINATION ${completions})
endif()
# Our own libraries are static and the others come from the system, so the
# installed programs keep no run path (INSTALL_RPATH stays empty): nothing in
# them points into the build folder.

set(CPACK_PACKAGE_NAME harvelo)
set(CPACK_PACKAGE_VENDOR Harvelo)
set(CPACK_PACKAGE_CONTACT "Harvelo developers <harvelo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert comma-separated text files into Excel workbooks")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/nsis.cmake)
    include(CPack)
    return()
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the first line; this is the rest.
set(CPACK_PACKAGE_DESCRIPTION
    "Harvelo turns a comma-separated text file into an .xlsx workbook: every
non-empty line becomes a row, every field a cell, numbers stay numbers and
everything else stays exactly the text it was. It comes as a small window
(harvelo) and as a command for scripts and batches (harvelo-convert), and
writes the workbook itself, without an office suite.")
# Depends is read from the programs' shared libraries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fixed layout was drawn for Liberation Sans' metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

include(CPack)
