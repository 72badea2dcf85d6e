# Bad input, faults while writing, and content that must come back unchanged,
# each checked with openpyxl, xmllint and LibreOffice (see README, Reliability).
add_library(harvelo_reliabilitysupport STATIC support/reliability.cpp support/reliability.h)
target_include_directories(harvelo_reliabilitysupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(harvelo_reliabilitysupport PUBLIC Qt5::Core harvelo_testsupport)
target_compile_definitions(harvelo_reliabilitysupport PUBLIC
    HARVELO_CHECK_WORKBOOK="${CMAKE_CURRENT_SOURCE_DIR}/support/checkworkbook.py"
)
harvelo_warnings(harvelo_reliabilitysupport)

harvelo_test(tst_reliability_input tst_reliability_input.cpp
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
harvelo_test(tst_reliability_faults tst_reliability_faults.cpp
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
harvelo_test(tst_reliability_content tst_reliability_content.cpp
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
set_tests_properties(tst_reliability_input tst_reliability_faults tst_reliability_content
    PROPERTIES TIMEOUT 1800)

# The workbook as a person sees it, printed by LibreOffice (pdftotext reads it).
harvelo_test(tst_shownworkbook tst_shownworkbook.cpp LIBS harvelo_reliabilitysupport)
set_tests_properties(tst_shownworkbook PROPERTIES TIMEOUT 600)
target_compile_definitions(tst_shownworkbook PRIVATE
    HARVELO_SHEET_LAYOUT="${CMAKE_CURRENT_SOURCE_DIR}/support/sheetlayout.py")
