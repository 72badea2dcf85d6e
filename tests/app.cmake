# The window running real conversions on its worker thread; slow, as it
# writes sources of 300,000 lines.
harvelo_test(tst_windowconversion tst_windowconversion.cpp LABELS slow
    LIBS harvelo_window harvelo_spreadsheet)
target_link_libraries(tst_windowconversion PRIVATE Qt5::Widgets)
