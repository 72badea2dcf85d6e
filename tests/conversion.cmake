# Their long cases (a million lines, every format through openpyxl) run with
# the slow tests; the quick ones keep a row of each guard.
harvelo_test(tst_conversion tst_conversion.cpp LABELS slow LIBS harvelo_core harvelo_spreadsheet
    QUICK makesTheRequestsInOrder otherFormatsMakeTheSameRequests releasesEveryObject
        stopsAtARefusedRequest refusesToOverwriteTheSource namesAProgramThatIsNoSpreadsheet
        sendsBlocksToAServerThatTakesThem "blocksGiveTheSameWorkbook:empty fields and ragged rows"
        "blocksGiveTheSameWorkbook:a field of 9,000 characters"
        "blocksGiveTheSameWorkbook:amounts, dates and percentages as vi-VN writes them"
        storesNumbersAndTexts convertingTwiceReplacesTheWorkbook failuresLeaveTheEarlierOutput
        "splitsAtTheSheetsEdge:one line more" "splitsAtTheSheetsEdge:one line more, --split")
harvelo_test(tst_cli tst_cli.cpp LABELS slow
    QUICK usage convertsEachInput reportsFailuresAndGoesOn namedOutput
        severalInputsIntoOneWorkbook oneBadInputLeavesNoWorkbook verboseAndQuiet
        "readsOtherFormats:-d with its character in single quotes" "readsOtherFormats:--csv quoted comma"
        numbersUnderADecimalCommaLocale refusesWithItsLine
        "standardStreams:standard output appended to an empty file"
        "standardStreams:standard output appended to a new file"
        refusesToWriteAWorkbookToATerminal hints
        sourceDateEpochOutOfRange
        progressBarFitsTheTerminal progressBarShowsNamesEscaped standardStreamsThatFail
        pathsAsTheSystemHasThem)
# Numbers and dates as the user's settings write them; the file split over
# two sheets is the slow part.
harvelo_test(tst_values tst_values.cpp LABELS slow LIBS harvelo_common
    QUICK fieldsAsTheSettingsWriteThem aColumnsFieldsDecide settingsFromTheEnvironment
        unknownLocaleIsAUsageError quotedAmountsOnAnEnglishMachine)
# --split at the exact edge of a sheet, with files of a million lines; the
# window's Explorer verb too.
harvelo_test(tst_split tst_split.cpp LABELS slow)
target_compile_definitions(tst_split PRIVATE HARVELO_WINDOW_EXE="$<TARGET_FILE:harvelo>")
add_dependencies(tst_split harvelo)
harvelo_test_timeout(900 tst_split)
# The save where the file system has no nameless files or loses a write (a
# preloaded library makes it so), and the replaced workbook's owner and mode.
harvelo_test(tst_savesystem tst_savesystem.cpp LABELS quick)
