# The Debian package: made by cpack, unpacked into a scratch root, and its
# installed command run from there.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_test(NAME package_deb
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/test-deb.sh
            ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(package_deb PROPERTIES LABELS slow TIMEOUT 600)
endif()
