// The command line as Windows and terminals take it, checked on every
// system: Windows' wildcards, cmd's quotes and /?, the help's width in both
// languages and for both systems' words, and SOURCE_DATE_EPOCH's range.

#include "cli/commandline.h"
#include "cli/helptext.h"
#include "cli/progressbar.h"
#include "cli/wildcardmatch.h"
#include "common/sourcedate.h"
#include "translations/translator.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using namespace harvelo;

// Feeds fixed inputs to the wildcard matcher, the command line parser, the help text, the progress
// line and the reader of SOURCE_DATE_EPOCH, and compares what comes back. Qt Test calls a slot
// ending in _data first to fill a table, then runs the slot of the same name once per row, where
// QFETCH takes the row's values by column name. The command system is a parameter, so both
// systems' rules run on one machine; it is made a metatype because a table column holds it. The
// installed translator and the environment variable belong to the whole process, so the tests that
// set them take them away again.
Q_DECLARE_METATYPE(harvelo::CommandSystem)
Q_DECLARE_METATYPE(CommandLine::Action)

class TestConsole : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by name alone, so the two must be renamed together. The
    // order of the columns must also match the order of the << values in a row.
    void wildcards_data();
    void wildcards();
    void quotedDelimiters_data();
    void quotedDelimiters();
    void slashQuestionMarkIsTheHelpOnWindows_data();
    void slashQuestionMarkIsTheHelpOnWindows();
    void helpFitsEightyColumns_data();
    void helpFitsEightyColumns();
    void progressLineFitsTheTerminal_data();
    void progressLineFitsTheTerminal();
    void sourceDateEpochRange_data();
    void sourceDateEpochRange();
};

void TestConsole::wildcards_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("* any run") << "march.txt"
                               << "mar*.txt" << true;
    // The * may stand for nothing: "mar" and ".txt" meet directly in the name.
    QTest::newRow("* an empty run") << "mar.txt"
                                    << "mar*.txt" << true;
    QTest::newRow("* alone") << "a b.txt"
                             << "*" << true;
    QTest::newRow("? one character") << "mar1.txt"
                                     << "mar?.txt" << true;
    // Unlike *, a ? must use up one character; here it would take the dot, and ".txt" would then
    // have only "txt" left to match.
    QTest::newRow("? not none") << "mar.txt"
                                << "mar?.txt" << false;
    QTest::newRow("letter case ignored") << "MARCH.TXT"
                                         << "mar*.txt" << true;
    // Folding A to Z alone would fail this row, since Đ and Ơ lie outside ASCII.
    QTest::newRow("Vietnamese letter case") << "ĐƠN.txt"
                                            << "đơn*" << true;
    QTest::newRow("other extension") << "march.csv"
                                     << "mar*.txt" << false;
    // [ and ] are characters of a name on Windows, no set.
    QTest::newRow("[ is literal") << "mar[final]1.txt"
                                  << "mar[final]*.txt" << true;
    // Read as a set, [final] would take the f of "marf.txt" and the row would match; read as plain
    // text, it asks for a [ where the name has f.
    QTest::newRow("[...] no set") << "marf.txt"
                                  << "mar[final]*.txt" << false;
    QTest::newRow("unclosed [") << "mar[f2.txt"
                                << "mar[f*.txt" << true;
    QTest::newRow("unclosed [, no match") << "marf.txt"
                                          << "mar[f*.txt" << false;
    // The match backtracks to the last * only: this must not take long.
    QTest::newRow("many stars") << QString(60, QLatin1Char('a'))
                                << QString(30, QLatin1Char('*')) + "b" << false;
    // The * first takes nothing and "abc" fits, but then x meets the second a. The matcher has to
    // go back and let the * take the first "abc", after which "abcx" fits.
    QTest::newRow("star then a later match") << "abcabcx"
                                             << "*abcx" << true;
    // The name is used up before the pattern, so the stars that are left must match an empty run.
    QTest::newRow("trailing stars") << "abc"
                                    << "abc***" << true;
}

// The name comes first and the pattern second; both are strings, so swapping them would still
// compile.
void TestConsole::wildcards() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesWildcard(name, pattern), matches);
}

void TestConsole::quotedDelimiters_data() {
    QTest::addColumn<QString>("value");
    // The character travels as its code, which leaves -1 free as a mark that no character can
    // have.
    QTest::addColumn<int>("delimiter");  // -1: a usage error
    QTest::newRow("tab") << "tab" << int('\t');
    // The value is two characters, a backslash and a t, as a shell hands them over, not a tab.
    QTest::newRow("\\t") << "\\t" << int('\t');
    // cmd.exe passes single quotes on as they were typed.
    QTest::newRow("'tab'") << "'tab'" << int('\t');
    QTest::newRow("'\\t'") << "'\\t'" << int('\t');
    QTest::newRow("';'") << "';'" << int(';');
    QTest::newRow(";") << ";" << int(';');
    // Taking off the outer pair leaves one character, the middle quote.
    QTest::newRow("''' is a quote") << "'''" << int('\'');
    // Two characters are left inside the quotes, and they are not a known word such as tab.
    QTest::newRow("'ab'") << "'ab'" << -1;
    QTest::newRow("''") << "''" << -1;
    // One quote at the front is no pair, so nothing is taken off and the word tab is not
    // recognised.
    QTest::newRow("'tab") << "'tab" << -1;
    QTest::newRow("'\"'") << "'\"'" << -1;
}

void TestConsole::quotedDelimiters() {
    QFETCH(QString, value);
    QFETCH(int, delimiter);
    // The program's name goes first, as in a real argument list. An input file is given so that
    // the value after -d is the only thing that differs between the rows.
    const CommandLine cmd = parseCommandLine({"harvelo-convert", "-d", value, "a.txt"});
    if (delimiter < 0) {
        QCOMPARE(cmd.action, CommandLine::Action::UsageError);
        // A refused command line has no delimiter worth comparing, so the row ends here.
        return;
    }
    QCOMPARE(cmd.action, CommandLine::Action::Convert);
    QCOMPARE(int(cmd.format.delimiter), delimiter);
}

void TestConsole::slashQuestionMarkIsTheHelpOnWindows_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandSystem>("system");
    QTest::addColumn<bool>("help");
    QTest::newRow("Windows") << QStringList{"/?"} << CommandSystem::Windows << true;
    QTest::newRow("Windows, after an input")
        << QStringList{"a.txt", "/?"} << CommandSystem::Windows << true;
    // After -- an argument is an operand even if it looks like an option, so /? is taken as a
    // file's name.
    QTest::newRow("Windows, after --: a name")
        << QStringList{"--", "/?"} << CommandSystem::Windows << false;
    QTest::newRow("POSIX: a path") << QStringList{"/?"} << CommandSystem::Posix << false;
}

void TestConsole::slashQuestionMarkIsTheHelpOnWindows() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandSystem, system);
    QFETCH(bool, help);
    const CommandLine cmd = parseCommandLine(QStringList{"harvelo-convert"} + arguments, system);
    // Only whether the action is the help is compared; a row with false accepts whatever other
    // action comes out.
    QCOMPARE(cmd.action == CommandLine::Action::Help, help);
}

void TestConsole::helpFitsEightyColumns_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<CommandSystem>("system");
    // Two languages by two systems give four rows.
    for (const char* language : {"en_US", "vi_VN"}) {
        QTest::addRow("%s, POSIX", language) << language << CommandSystem::Posix;
        QTest::addRow("%s, Windows", language) << language << CommandSystem::Windows;
    }
}

// Every line of --help within 79 columns, so that an 80-column console
// never wraps it, in each language with each system's words.
void TestConsole::helpFitsEightyColumns() {
    QFETCH(QString, language);
    QFETCH(CommandSystem, system);
    // English needs no translator and gives null. For Vietnamese the caller gets the installed
    // translator, and has to remove and delete it.
    QTranslator* translator = harvelo::installTranslations(QLocale(language));
    QCOMPARE(translator != nullptr, language == QLatin1String("vi_VN"));
    // The text is built while the translator is still installed, because translated strings are
    // looked up at the moment of the call.
    const QString help = helpText(system);
    // The translator goes before the text is checked: a failing check returns at once and would
    // leave later tests running in Vietnamese.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY(help.startsWith(QStringLiteral("Cách dùng")));
    }
    // A percent sign left in the text would be a place marker such as %1 that got no value.
    QVERIFY(!help.contains(QStringLiteral("%")));
    for (const QString& line : help.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 79,
                 qPrintable(QStringLiteral("%1: %2").arg(line.size()).arg(line)));
}

void TestConsole::progressLineFitsTheTerminal_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line");
    const QString rate = QStringLiteral("1200 lines/s");
    // The line takes 58 of the 79 columns it may use, and the bar stays at 24 characters, 12 of
    // them filled at 50 percent.
    QTest::newRow("room for all") << "list.txt" << 80
                                  << "list.txt [############            ]  50% 1200 lines/s 2.5s";
    // The label keeps its end, the file's own name, and 12 characters of it
    // while the bar can get shorter.
    QTest::newRow("a long path, 60 columns")
        << "/srv/exports/2025/quarterly/danh-sach-khach-hang.txt" << 60
        << "…ch-hang.txt [##########           ]  50% 1200 lines/s 2.5s";
    // Label 12, space 1, bar with brackets 13 and the figures 23 make 49, one less than the
    // terminal. Half of the bar's 11 characters is 5.5, drawn as 5.
    QTest::newRow("Vietnamese, 50 columns")
        << "Đà Nẵng/danh sách khách hàng tháng mười hai.txt" << 50
        << "…ười hai.txt [#####      ]  50% 1200 lines/s 2.5s";
    // With the bar down to nothing, the label gives way next: three characters of it bring the
    // line to 29.
    QTest::newRow("no room for the bar") << "list.txt" << 30 << "…xt []  50% 1200 lines/s 2.5s";
    // One column less would leave zero, so the width has a floor of one and the line is a single
    // space.
    QTest::newRow("a terminal of one column") << "list.txt" << 1 << " ";
}

// The bar's line is never wider than the terminal less one column: a line
// that wrapped could not be redrawn in place and left a trail of them.
void TestConsole::progressLineFitsTheTerminal() {
    QFETCH(QString, label);
    QFETCH(int, columns);
    QFETCH(QString, line);
    const QString drawn = progressLine(label, 50, QStringLiteral("1200 lines/s"), 2.5, columns);
    QCOMPARE(drawn, line);
    QVERIFY(drawn.size() <= std::max(columns - 1, 1));
}

// A value can be used, ignored or not there. The ignored column tells the last two apart, as both
// give no time.
void TestConsole::sourceDateEpochRange_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("seconds");  // -1: none
    QTest::addColumn<bool>("ignored");
    QTest::newRow("2023") << QByteArray("1700000000") << qint64(1700000000) << false;
    QTest::newRow("1980's first second") << QByteArray("315532800") << qint64(315532800) << false;
    QTest::newRow("before 1980") << QByteArray("315532799") << qint64(-1) << true;
    QTest::newRow("0") << QByteArray("0") << qint64(-1) << true;
    QTest::newRow("9999's last second")
        << QByteArray("253402300799") << qint64(253402300799) << false;
    QTest::newRow("year 10000") << QByteArray("253402300800") << qint64(-1) << true;
    // This -1 is the variable's own text; the -1 in the seconds column still means that no time
    // was read.
    QTest::newRow("negative") << QByteArray("-1") << qint64(-1) << true;
    QTest::newRow("no number") << QByteArray("yesterday") << qint64(-1) << true;
    // Set empty, it is unset (Windows cannot hold an empty variable).
    QTest::newRow("empty") << QByteArray("") << qint64(-1) << false;
}

void TestConsole::sourceDateEpochRange() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, seconds);
    QFETCH(bool, ignored);
    qputenv("SOURCE_DATE_EPOCH", value);
    const harvelo::SourceDate date = harvelo::sourceDateEpoch();
    // Unset before the first comparison, since a failing one returns and would leave the variable
    // set for later tests.
    qunsetenv("SOURCE_DATE_EPOCH");
    QCOMPARE(date.ignored, ignored);
    // An ignored value is handed back as it was given, so that a message can quote it.
    if (ignored)
        QCOMPARE(date.value, QString::fromLatin1(value));
    // The time is optional; an empty one becomes -1 to fit the column.
    QCOMPARE(date.time ? date.time->toSecsSinceEpoch() : -1, seconds);
    QVERIFY(!harvelo::sourceDateEpoch().ignored);  // unset: nothing to warn of
}

// Gives the tests a QCoreApplication, which translators need, without asking for a display. The
// moc file below is included because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
