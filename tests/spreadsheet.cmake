# Also reads its texts back through LibreOffice.
# Slow for the one case that starts LibreOffice; the others are quick.
harvelo_test(tst_spreadsheet tst_spreadsheet.cpp LABELS slow LIBS harvelo_spreadsheet
    QUICK convertsLikeTheClient storesValues keepsTextIntact refusesBadRequests
        refusesEverythingAfterQuit refusesTooLongText refusesEarlierRow addsSheetsOneAfterAnother
        acceptsAnyColumnOrderWithinRow heldRangesKeepTheirCells failedSaveKeepsEarlierFile
        closeWithoutSavingWritesNothing savedWorkbookIsFixed repeatedConversionsReleaseEverything
        sourceDateEpochMakesOutputReproducible applicationsAreIndependent)
# libxlsxwriter is only the reference our writer is compared with. Slow: every
# workbook of both writers goes through the schema check and openpyxl.
harvelo_test(tst_workbookwriter tst_workbookwriter.cpp LABELS slow
    LIBS harvelo_xlsx PkgConfig::XLSXWRITER)
# Our zip container, byte for byte against minizip's, and read by Python's
# zipfile and unzip.
harvelo_test(tst_zipwriter tst_zipwriter.cpp LABELS quick
    LIBS harvelo_xlsx ${MINIZIP_LIBRARY} ZLIB::ZLIB)
target_include_directories(tst_zipwriter SYSTEM PRIVATE ${MINIZIP_INCLUDE_DIR})
