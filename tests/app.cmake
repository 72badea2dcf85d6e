# What the window tests share: how a button looks, from its pixels.
add_library(harvelo_windowtestsupport STATIC support/buttonlook.cpp support/buttonlook.h)
target_include_directories(harvelo_windowtestsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(harvelo_windowtestsupport PUBLIC Qt5::Widgets)
harvelo_warnings(harvelo_windowtestsupport)

# The window, built for real and driven headless.
harvelo_test(tst_mainwindow tst_mainwindow.cpp LABELS quick
    LIBS harvelo_window harvelo_windowtestsupport)
target_link_libraries(tst_mainwindow PRIVATE Qt5::Widgets)
set_target_properties(tst_mainwindow PROPERTIES AUTOMOC ON)

# The window running real conversions on its worker thread; slow, as it
# writes sources of 300,000 lines.
harvelo_test(tst_windowconversion tst_windowconversion.cpp LABELS slow
    LIBS harvelo_window harvelo_spreadsheet harvelo_windowtestsupport)
target_link_libraries(tst_windowconversion PRIVATE Qt5::Widgets)

# Each kind of failure made for real (a full disk, a file-size limit, a
# read-only folder …) as the window and the command show it.
harvelo_test(tst_errorkinds tst_errorkinds.cpp LABELS quick
    LIBS harvelo_window harvelo_spreadsheet)
target_link_libraries(tst_errorkinds PRIVATE Qt5::Widgets)
