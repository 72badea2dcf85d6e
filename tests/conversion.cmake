harvelo_test(tst_conversion tst_conversion.cpp LABELS quick LIBS harvelo_core harvelo_spreadsheet)
harvelo_test(tst_cli tst_cli.cpp LABELS quick)
