harvelo_test(tst_conversion tst_conversion.cpp LABELS quick LIBS harvelo_core harvelo_spreadsheet)
harvelo_test(tst_cli tst_cli.cpp LABELS quick)
# --split at the exact edge of a sheet, with files of a million lines.
harvelo_test(tst_split tst_split.cpp LABELS slow)
set_tests_properties(tst_split PROPERTIES TIMEOUT 900)
