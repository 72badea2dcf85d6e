harvelo_test(tst_conversion tst_conversion.cpp LIBS harvelo_core harvelo_spreadsheet)
harvelo_test(tst_cli tst_cli.cpp)
