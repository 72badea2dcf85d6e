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
