# Messages in the user's language through the real command and the real
# window; the Vietnamese translation complete and current; the manual pages
# and the bash completion.
harvelo_test(tst_language tst_language.cpp LABELS quick LIBS harvelo_window harvelo_translations)
target_link_libraries(tst_language PRIVATE Qt5::Widgets)

set(language ${CMAKE_CURRENT_SOURCE_DIR}/language)
# Every text has its Vietnamese translation with the same placeholders, and
# the window's own texts are left as they are.
add_test(NAME translations_complete
    COMMAND /usr/bin/python3 ${language}/checkts.py ${PROJECT_SOURCE_DIR}/translations/harvelo_vi.ts)
# lupdate over the sources finds no text the .ts file lacks, and none it has
# in excess.
add_test(NAME translations_current
    COMMAND bash ${language}/translations-current.sh ${PROJECT_SOURCE_DIR})
# Both pages render without a warning and name every option --help lists.
add_test(NAME manpages
    COMMAND bash ${language}/manpages.sh $<TARGET_FILE:harvelo-convert> ${PROJECT_SOURCE_DIR}/docs/man)
add_test(NAME completion
    COMMAND bash ${language}/completion.sh ${PROJECT_SOURCE_DIR}/cli/completion/harvelo-convert)
set_tests_properties(translations_complete translations_current manpages completion
    PROPERTIES LABELS quick)
