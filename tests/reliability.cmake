# Bad input, faults while writing, and content that must come back unchanged,
# each checked with openpyxl, xmllint and LibreOffice (see docs/reliability.md).
add_library(harvelo_reliabilitysupport STATIC support/reliability.cpp support/reliability.h)
target_link_libraries(harvelo_reliabilitysupport PUBLIC harvelo_testsupport)
harvelo_warnings(harvelo_reliabilitysupport)

harvelo_test(tst_reliability_input tst_reliability_input.cpp LABELS slow
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
harvelo_test(tst_reliability_faults tst_reliability_faults.cpp LABELS slow
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
harvelo_test(tst_reliability_content tst_reliability_content.cpp LABELS slow
    LIBS harvelo_reliabilitysupport harvelo_core harvelo_spreadsheet)
harvelo_test(tst_reliability_safety tst_reliability_safety.cpp LABELS slow
    LIBS harvelo_reliabilitysupport
    QUICK namesAreShownEscaped replacedWorkbookKeepsItsMode)
# What the command refuses before it destroys anything, and an endless
# stream refused in little memory: each case a fraction of a second.
harvelo_test(tst_refusals tst_refusals.cpp LABELS quick)
# What a save must never destroy or misreport: a file that is not a workbook
# at the output, identities that cannot be read, a text changed while it is
# read, a stop at each step of the save, ACLs kept. POSIX only.
if(NOT WIN32)
    harvelo_test(tst_savesafety tst_savesafety.cpp LABELS quick
        LIBS harvelo_core harvelo_spreadsheet)
endif()
harvelo_test_timeout(1800 tst_reliability_input tst_reliability_faults tst_reliability_content
    tst_reliability_safety)

# The workbook as a person sees it, printed by LibreOffice (pdftotext reads it).
harvelo_test(tst_shownworkbook tst_shownworkbook.cpp LABELS slow)
harvelo_test_timeout(600 tst_shownworkbook)

# A save under a file-size limit at every KiB of a workbook's last 48 KiB,
# and on a nearly full tmpfs (as root), through both front doors.
harvelo_test(tst_savelimits tst_savelimits.cpp LABELS slow
    LIBS harvelo_core harvelo_spreadsheet
    QUICK "fileSizeLimit:one piece, command" "fileSizeLimit:one piece, procedure")
