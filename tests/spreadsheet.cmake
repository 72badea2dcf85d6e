harvelo_test(tst_cellvalue tst_cellvalue.cpp LIBS harvelo_spreadsheet)
harvelo_test(tst_spreadsheet tst_spreadsheet.cpp LIBS harvelo_spreadsheet)
# libxlsxwriter is only the reference our writer is compared with.
harvelo_test(tst_workbookwriter tst_workbookwriter.cpp LIBS harvelo_xlsx PkgConfig::XLSXWRITER)
find_package(ZLIB REQUIRED)
harvelo_test(tst_deflate tst_deflate.cpp LIBS harvelo_xlsx ZLIB::ZLIB)
