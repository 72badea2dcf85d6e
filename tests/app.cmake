# The window running real conversions on its worker thread; slow, as it
# writes sources of 300,000 lines.
# Its cases that take under a second each also run with the quick tests, "X"
# stopping a conversion among them.
harvelo_test(tst_windowconversion tst_windowconversion.cpp LABELS slow
    LIBS harvelo_window harvelo_spreadsheet harvelo_windowtestsupport
    QUICK errorTextsFit convertsTheChosenFile showsAFailure showsRunningOutOfMemory
        saysWhetherTheWorkbookExists manyDroppedFilesToldInALine
        statusLineLeadsToTheWorkbook closingStopsTheConversion)
target_link_libraries(tst_windowconversion PRIVATE Qt5::Widgets)

# Each kind of failure made for real (a full disk, a file-size limit, a
# read-only folder …) as the window and the command show it.
harvelo_test(tst_errorkinds tst_errorkinds.cpp LABELS quick
    LIBS harvelo_window harvelo_spreadsheet)
target_link_libraries(tst_errorkinds PRIVATE Qt5::Widgets)

# The launcher entry's progress on Linux, on a session bus of the test's own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(Qt5 5.15 REQUIRED COMPONENTS DBus)
    harvelo_test(tst_progressreport tst_progressreport.cpp LABELS quick LIBS harvelo_window)
    target_link_libraries(tst_progressreport PRIVATE Qt5::Widgets Qt5::DBus)
endif()
