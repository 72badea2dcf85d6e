# Also reads its texts back through LibreOffice.
harvelo_test(tst_spreadsheet tst_spreadsheet.cpp LABELS slow LIBS harvelo_spreadsheet)
# libxlsxwriter is only the reference our writer is compared with. Slow: every
# workbook of both writers goes through the schema check and openpyxl.
harvelo_test(tst_workbookwriter tst_workbookwriter.cpp LABELS slow
    LIBS harvelo_xlsx PkgConfig::XLSXWRITER)
