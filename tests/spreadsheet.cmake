harvelo_test(tst_cellvalue tst_cellvalue.cpp LIBS harvelo_spreadsheet)
harvelo_test(tst_spreadsheet tst_spreadsheet.cpp LIBS harvelo_spreadsheet)
harvelo_test(tst_sheetxml tst_sheetxml.cpp LIBS harvelo_spreadsheet PkgConfig::XLSXWRITER)
