// Numbers, amounts, percentages and dates as the user's settings write them:
// harvelo-convert run as a user runs it, its workbooks read back with openpyxl.
#include "common/cellnames.h"
#include "tests/support/convertprocess.h"
#include "tests/support/libreoffice.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <vector>

namespace {

// What a cell must hold: openpyxl's type ("n" number, "d" date, "s" text),
// its value (a number, a date as Python prints it, or the text) and format.
struct Expected {
    // An Expected with every field empty, written {}, stands for an empty field:
    // aColumnsFieldsDecide then wants no cell at all rather than a cell with an empty value.
    QString type;
    QString value;
    // Number and date cells carry the format that keeps the look of the field, so "15.000" needs
    // both 15000 and "#,##0" to pass. Text cells here expect "General".
    QString format;
};

}  // namespace

// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after. It lets Expected, alone or in a QList, be a
// column of test data.
Q_DECLARE_METATYPE(Expected)

namespace {

struct FieldCase {
    // Must be unique across all locales, not only within one: references_ is keyed by it and
    // fieldsAsTheSettingsWriteThem finds its case by it. A second case of the same name would
    // replace the first one's cell reference.
    const char* name;
    // Serves both as the argument of --locale and as the base name of the locale's input file.
    const char* locale;
    // Written to the file without quoting between ";" delimiters, so a field that held ";" or a
    // line break would shift the columns of every case after it.
    QString field;
    Expected cell;
};

// Each field alone in its column, so that only it says how the column is
// written; the locale decides the rest.
const std::vector<FieldCase>& fieldCases() {
    // Static, so the references and pointers the tests take to its elements stay valid after the
    // call returns. The order within a locale decides the column: initTestCase gives the first
    // vi-VN case column A, the next B, and so on. A new case can go anywhere, because the
    // references are worked out anew in each run.
    static const std::vector<FieldCase> cases = {
        // A round number of thousands of đồng, the commonest amount of all.
        {"thousands", "vi-VN", "15.000", {"n", "15000", "#,##0"}},
        {"one group", "vi-VN", "1.234", {"n", "1234", "#,##0"}},
        {"two groups", "vi-VN", "1.500.000", {"n", "1500000", "#,##0"}},
        {"decimal comma", "vi-VN", "117918,70", {"n", "117918.7", "0.00"}},
        {"grouped negative", "vi-VN", "-117.918,70", {"n", "-117918.7", "#,##0.00"}},
        {"zero comma five", "vi-VN", "0,5", {"n", "0.5", "0.0"}},
        {"a point that cannot group", "vi-VN", "117918.70", {"n", "117918.7", "0.00"}},
        {"two places after a point", "vi-VN", "1.23", {"n", "1.23", "0.00"}},
        {"percent", "vi-VN", "15%", {"n", "0.15", "0%"}},
        {"percent with a decimal comma", "vi-VN", "12,5%", {"n", "0.125", "0.0%"}},
        {"parentheses", "vi-VN", "(1.234)", {"n", "-1234", "#,##0;(#,##0)"}},
        {"dong sign after", "vi-VN", "1.000 ₫", {"n", "1000", "#,##0\" ₫\""}},
        {"dong letter after", "vi-VN", "1.000đ", {"n", "1000", "#,##0\"đ\""}},
        {"dong sign before", "vi-VN", "₫1.000", {"n", "1000", "\"₫\"#,##0"}},
        {"negative amount", "vi-VN", "-1.000 đ", {"n", "-1000", "#,##0\" đ\""}},
        {"day first", "vi-VN", "23/01/2026", {"d", "2026-01-23 00:00:00", "dd\\/mm\\/yyyy"}},
        {"ambiguous date, day first",
         "vi-VN",
         "01/02/2026",
         {"d", "2026-02-01 00:00:00", "dd\\/mm\\/yyyy"}},
        {"date and time",
         "vi-VN",
         "01/02/2026 08:30",
         {"d", "2026-02-01 08:30:00", "dd\\/mm\\/yyyy hh:mm"}},
        {"dots, one digit", "vi-VN", "1.2.2026", {"d", "2026-02-01 00:00:00", "d.m.yyyy"}},
        {"dashes", "vi-VN", "23-01-2026", {"d", "2026-01-23 00:00:00", "dd-mm-yyyy"}},
        {"ISO", "vi-VN", "2026-01-23", {"d", "2026-01-23 00:00:00", "yyyy-mm-dd"}},
        {"time with seconds", "vi-VN", "08:30:15", {"d", "08:30:15", "hh:mm:ss"}},
        {"first day", "vi-VN", "01/03/1900", {"d", "1900-03-01 00:00:00", "dd\\/mm\\/yyyy"}},
        {"last day", "vi-VN", "31/12/9999", {"d", "9999-12-31 00:00:00", "dd\\/mm\\/yyyy"}},
        {"leap day", "vi-VN", "29/02/2024", {"d", "2024-02-29 00:00:00", "dd\\/mm\\/yyyy"}},
        // Never changed.
        {"leading zero", "vi-VN", "0123", {"s", "0123", "General"}},
        {"leading zero before a group", "vi-VN", "01.234", {"s", "01.234", "General"}},
        {"leading zero of a percentage", "vi-VN", "0123%", {"s", "0123%", "General"}},
        {"16 significant decimals",
         "vi-VN",
         "0,1234567890123456",
         {"s", "0,1234567890123456", "General"}},
        {"plus sign", "vi-VN", "+5", {"s", "+5", "General"}},
        {"exponent", "vi-VN", "1e5", {"s", "1e5", "General"}},
        {"fraction", "vi-VN", "1/2", {"s", "1/2", "General"}},
        {"gene name", "vi-VN", "SEPT2", {"s", "SEPT2", "General"}},
        {"month and year", "vi-VN", "01/2026", {"s", "01/2026", "General"}},
        {"two-digit year", "vi-VN", "23/01/26", {"s", "23/01/26", "General"}},
        {"16 significant digits",
         "vi-VN",
         "1.234.567.890.123.456",
         {"s", "1.234.567.890.123.456", "General"}},
        {"formula", "vi-VN", "=SUM(A1:A9)", {"s", "=SUM(A1:A9)", "General"}},
        {"no such day", "vi-VN", "29/02/2025", {"s", "29/02/2025", "General"}},
        {"before March 1900", "vi-VN", "28/02/1900", {"s", "28/02/1900", "General"}},
        {"a group of four", "vi-VN", "1.234.5678", {"s", "1.234.5678", "General"}},
        {"negative zero", "vi-VN", "-0,0", {"s", "-0,0", "General"}},
        {"another currency", "vi-VN", "$5", {"s", "$5", "General"}},
        {"sign inside the currency", "vi-VN", "₫-1.000", {"s", "₫-1.000", "General"}},
        {"hour 24", "vi-VN", "24:00", {"s", "24:00", "General"}},

        {"a point is decimal", "en-US", "15.000", {"n", "15", "0.000"}},
        {"one group of three", "en-US", "1.234", {"n", "1.234", "0.000"}},
        // A comma is read only in a quoted field or under another delimiter.
        {"a decimal comma said by its field", "en-US", "117918,70", {"n", "117918.7", "0.00"}},
        {"grouped with commas", "en-US", "1,234.50", {"n", "1234.5", "#,##0.00"}},
        {"dollar", "en-US", "$1,234.50", {"n", "1234.5", "\"$\"#,##0.00"}},
        {"parentheses, point", "en-US", "(1,234.50)", {"n", "-1234.5", "#,##0.00;(#,##0.00)"}},
        {"month first", "en-US", "01/02/2026", {"d", "2026-01-02 00:00:00", "mm\\/dd\\/yyyy"}},
        {"a day past 12 says day first",
         "en-US",
         "23/01/2026",
         {"d", "2026-01-23 00:00:00", "dd\\/mm\\/yyyy"}},
        {"the dong is not this currency", "en-US", "1.000 ₫", {"s", "1.000 ₫", "General"}},
        {"percent, point", "en-US", "12.5%", {"n", "0.125", "0.0%"}},

        {"German amount", "de-DE", "1.234,50 €", {"n", "1234.5", "#,##0.00\" €\""}},
        {"German thousands", "de-DE", "1.234", {"n", "1234", "#,##0"}},
        {"German date", "de-DE", "23.01.2026", {"d", "2026-01-23 00:00:00", "dd.mm.yyyy"}},
        {"German ambiguous date",
         "de-DE",
         "01.02.2026",
         {"d", "2026-02-01 00:00:00", "dd.mm.yyyy"}},

        // The C rules: only plain decimals with a point.
        {"C: plain decimal", "C", "117918.70", {"n", "117918.7", "0.00"}},
        {"C: three places", "C", "15.000", {"n", "15", "0.000"}},
        {"C: integer", "C", "-12", {"n", "-12", "General"}},
        {"C: decimal comma", "C", "117918,70", {"s", "117918,70", "General"}},
        {"C: date", "C", "23/01/2026", {"s", "23/01/2026", "General"}},
        {"C: ISO date", "C", "2026-01-23", {"s", "2026-01-23", "General"}},
        {"C: percent", "C", "15%", {"s", "15%", "General"}},
        {"C: parentheses", "C", "(1.234)", {"s", "(1.234)", "General"}},
    };
    return cases;
}

// "n" cells compare as numbers, the others as texts.
QString cellDiffers(const WorkbookCell& cell, const Expected& expected) {
    // Two numbers that are equal as doubles count as the same value whatever their spelling: the
    // cell's text is swapped for the expected one, so the single comparison below serves all
    // types. "117918.7" written as 117918.70 would still match.
    QString value = cell.value.toString();
    if (cell.type == "n" && expected.type == "n" &&
        cell.value.toDouble() == expected.value.toDouble())
        value = expected.value;
    // A null string means no difference, and the callers test it with isEmpty(). The format has to
    // match exactly, for numbers too.
    if (cell.type == expected.type && value == expected.value && cell.format == expected.format)
        return QString();
    // The six texts go into one arg() call because it fills all places in a single pass. Chained
    // calls would scan the texts already put in, and a value such as "0123%" brings a percent sign
    // of its own.
    return QStringLiteral("got %1 %2 (%3), expected %4 %5 (%6)")
        .arg(cell.type, cell.value.toString(), cell.format, expected.type, expected.value,
             expected.format);
}

// Builds the environment for one run from "NAME=value" texts. It starts from the system's
// environment, so whatever else the program needs to start, such as PATH, is kept.
QProcessEnvironment environmentWith(const QStringList& settings) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tester's own settings go first. Otherwise an LC_ALL on the machine would override the
    // LANG a row sets, and the "nothing set" row would depend on who runs it.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LANG"})
        environment.remove(QString::fromLatin1(name));
    // Only the first "=" splits: "LC_ALL=vi_VN.UTF-8" gives the name "LC_ALL" and the value
    // "vi_VN.UTF-8", and a further "=" would stay in the value.
    for (const QString& setting : settings)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    return environment;
}

}  // namespace

// Qt Test calls initTestCase before the other slots, and a slot named like another with _data
// added supplies the rows for it. The many single-field cases share a few conversions done once in
// initTestCase, which leaves its results in cells_ and references_; the other tests write and
// convert files of their own.
class TestValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldsAsTheSettingsWriteThem_data();
    void fieldsAsTheSettingsWriteThem();
    void aColumnsFieldsDecide_data();
    void aColumnsFieldsDecide();
    void settingsFromTheEnvironment_data();
    void settingsFromTheEnvironment();
    void unknownLocaleIsAUsageError();
    void quotedAmountsOnAnEnglishMachine();
    void aSplitColumnReadsAlikeOnEverySheet();
    void agreesWithLibreOfficeUnderVietnamese();

private:
    // Shared by all the tests and removed with the object. Each test keeps to file names of its
    // own (t, e, u, q, long, ours, besides the locales' names), while the rows of one data-driven
    // test write the same file again.
    QTemporaryDir dir_;
    // The first sheet's cells of each locale's file, by reference.
    std::map<QString, QMap<QString, WorkbookCell>> cells_;
    // Filled together with the input rows in initTestCase, so "thousands", the first vi-VN case,
    // maps to "A2" and "one group" to "B2".
    QMap<QString, QString> references_;  // by case name
};

// One file a locale, a field a column, converted and read back once.
void TestValues::initTestCase() {
    // Starting the converter and the reader for each case would be far slower, so the cases are
    // gathered into one line a locale. A failure here makes Qt Test skip the remaining tests, so
    // none of them meets half-filled maps.
    std::map<QString, QStringList> fields;
    for (const FieldCase& c : fieldCases()) {
        QStringList& row = fields[QString::fromLatin1(c.locale)];
        row << c.field;
        // The field is already appended, so its column index is the size less one. The row is 2
        // because the converter places the file's first line in the sheet's second row.
        references_[QString::fromLatin1(c.name)] = harvelo::columnName(int(row.size()) - 1) + "2";
    }
    for (const auto& [locale, row] : fields) {
        const QString input = dir_.filePath(locale + ".txt");
        // ";" is the delimiter because many fields hold a comma: "117918,70" must reach the
        // converter as one field. UTF-8 is needed for signs such as "₫" and "€".
        QVERIFY(writeBytes(input, row.join(';').toUtf8() + "\n"));
        const ConvertRun run = runConvert({"--locale", locale, "-d", ";", input}, dir_.path());
        QVERIFY2(run.ok(), qPrintable(run.output()));
        const WorkbookContents book = readWorkbook(dir_.filePath(locale + ".xlsx"));
        QVERIFY2(book.ok, qPrintable(book.error));
        cells_[locale] = book.cells;
    }
}

// Only the case's name, locale and field are passed as data. The expected cell is looked up again
// by name in the test itself.
void TestValues::fieldsAsTheSettingsWriteThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    for (const FieldCase& c : fieldCases())
        QTest::newRow(c.name) << QString::fromLatin1(c.locale) << QString::fromLatin1(c.name)
                              << c.field;
}

void TestValues::fieldsAsTheSettingsWriteThem() {
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, field);
    const FieldCase* found = nullptr;
    // Runs through all the cases and keeps the last match, which is the only one as long as names
    // are unique.
    for (const FieldCase& c : fieldCases())
        found = QString::fromLatin1(c.name) == name ? &c : found;
    QVERIFY(found);
    const QString reference = references_[name];
    // Checked before the lookup below, since operator[] on a map that is not const would quietly
    // add a default cell, and the message would then speak of a wrong value instead of a missing
    // cell.
    QVERIFY2(cells_[locale].contains(reference), qPrintable(field + " left no cell"));
    const QString differs = cellDiffers(cells_[locale][reference], found->cell);
    QVERIFY2(differs.isEmpty(), qPrintable(field + ": " + differs));
}

// Column B of a file, line by line (column A names the line), under a locale:
// what each becomes, the hints and what -v says of the columns.
void TestValues::aColumnsFieldsDecide_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<QList<Expected>>("cells");
    QTest::addColumn<QStringList>("said");  // the -v line, then the hints

    // No field here rules out either reading, so the locale decides and nothing is reported:
    // "1.234" is 1234 with a decimal comma. "-5" has neither group nor decimals and so keeps the
    // General format.
    QTest::newRow("nothing said: the settings' decimal comma")
        << "vi-VN" << QStringList{"1.234", "15.000", "-5"}
        << QList<Expected>{{"n", "1234", "#,##0"}, {"n", "15000", "#,##0"}, {"n", "-5", "General"}}
        << QStringList{};
    QTest::newRow("nothing said: the settings' decimal point")
        << "en-US" << QStringList{"1.234", "15.000"}
        << QList<Expected>{{"n", "1.234", "0.000"}, {"n", "15", "0.000"}} << QStringList{};
    // Only "117918,70" settles it: two digits after the comma cannot be a group of three, so the
    // comma is decimal. That makes the point a group separator for the whole column, and "1.234"
    // becomes 1234 although en-US alone would give 1.234.
    QTest::newRow("one field says the decimal comma on an English machine")
        << "en-US" << QStringList{"1.234", "15.000", "117918,70"}
        << QList<Expected>{{"n", "1234", "#,##0"},
                           {"n", "15000", "#,##0"},
                           {"n", "117918.7", "0.00"}}
        << QStringList{"t.txt: numbers with a decimal comma in B"};
    // The reverse: two digits after the point in "12.75" make it decimal, so "1.234" is 1.234 in
    // spite of vi-VN.
    QTest::newRow("one field says the point on a Vietnamese machine")
        << "vi-VN" << QStringList{"1.234", "12.75"}
        << QList<Expected>{{"n", "1.234", "0.000"}, {"n", "12.75", "0.00"}}
        << QStringList{"t.txt: numbers with a decimal point in B"};
    QTest::newRow("both said: what reads two ways stays text")
        << "vi-VN" << QStringList{"1.234,5", "1.234", "1,234.5", "1234"}
        << QList<Expected>{{"n", "1234.5", "#,##0.0"},
                           {"s", "1.234", "General"},
                           {"n", "1234.5", "#,##0.0"},
                           {"n", "1234", "General"}}
        << QStringList{
               "harvelo-convert: t.txt: hint: column B: \"1.234,5\" on line 1 but "
               "\"1,234.5\" on line 3; what reads both ways is kept as text"};
    QTest::newRow("dates both ways")
        << "en-US" << QStringList{"23/01/2026", "01/02/2026", "01/23/2026", "01/01/2026"}
        << QList<Expected>{{"d", "2026-01-23 00:00:00", "dd\\/mm\\/yyyy"},
                           {"s", "01/02/2026", "General"},
                           {"d", "2026-01-23 00:00:00", "mm\\/dd\\/yyyy"},
                           {"d", "2026-01-01 00:00:00", "dd\\/mm\\/yyyy"}}
        << QStringList{
               "harvelo-convert: t.txt: hint: column B: \"23/01/2026\" on line 1 but "
               "\"01/23/2026\" on line 3; what reads both ways is kept as text"};
    // "13/02/2026" can only be day first, which turns "01/02/2026" into 1 February where en-US
    // alone would read 2 January.
    QTest::newRow("dates day first on an English machine")
        << "en-US" << QStringList{"01/02/2026", "13/02/2026"}
        << QList<Expected>{{"d", "2026-02-01 00:00:00", "dd\\/mm\\/yyyy"},
                           {"d", "2026-02-13 00:00:00", "dd\\/mm\\/yyyy"}}
        << QStringList{"t.txt: dates day first in B"};
    // The {} expects B3 to be absent from the workbook. The empty field neither hinders the
    // reading of its neighbours nor shifts them.
    QTest::newRow("an empty field among numbers")
        << "vi-VN" << QStringList{"1.234", "", "117918,70"}
        << QList<Expected>{{"n", "1234", "#,##0"}, {}, {"n", "117918.7", "0.00"}}
        << QStringList{"t.txt: numbers with a decimal comma in B"};
    // Under C a telling field has no effect on the others: "117918,70" stays text and does not
    // turn "1.234" into 1234, and no line is reported.
    QTest::newRow("C keeps today's rules whatever the column says")
        << "C" << QStringList{"1.234", "117918,70", "23/01/2026"}
        << QList<Expected>{{"n", "1.234", "0.000"},
                           {"s", "117918,70", "General"},
                           {"s", "23/01/2026", "General"}}
        << QStringList{};
}

void TestValues::aColumnsFieldsDecide() {
    QFETCH(QString, locale);
    QFETCH(QStringList, column);
    QFETCH(QList<Expected>, cells);
    QFETCH(QStringList, said);
    QStringList lines;
    // Line i becomes "r1;1.234", "r2;15.000" and so on. The field is filled in by the last arg(),
    // so a percent sign in it is not taken for a place to fill.
    for (int i = 0; i < column.size(); ++i)
        lines << QStringLiteral("r%1;%2").arg(i + 1).arg(column[i]);
    const QString input = dir_.filePath("t.txt");
    QVERIFY(writeBytes(input, lines.join('\n').toUtf8() + "\n"));
    // The file is named relative to the directory the run is given, because the expected messages
    // begin with "t.txt:" and a full path would not match them.
    const ConvertRun run = runConvert({"-v", "--locale", locale, "-d", ";", "t.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    // The -v line after the workbook's own; hints on standard error.
    QStringList got = run.out.split('\n', Qt::SkipEmptyParts).mid(1);
    // Standard error is added after standard output, which gives the order that "said" uses. The
    // whole list is compared, so a row with an empty list also proves that no hint or column line
    // appears.
    got += run.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(got, said);
    const WorkbookContents book = readWorkbook(dir_.filePath("t.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    for (int i = 0; i < cells.size(); ++i) {
        const QString reference = QStringLiteral("B%1").arg(i + 2);
        if (cells[i].type.isEmpty()) {
            QVERIFY2(!book.cells.contains(reference), qPrintable(reference + " is not empty"));
            continue;
        }
        QVERIFY2(book.cells.contains(reference), qPrintable(reference + " is empty"));
        const QString differs = cellDiffers(book.cells[reference], cells[i]);
        QVERIFY2(differs.isEmpty(), qPrintable(column[i] + ": " + differs));
    }
}

// Without --locale the user's settings decide: the numbers' from LC_NUMERIC
// (through LC_ALL and LANG), where C keeps the C rules.
void TestValues::settingsFromTheEnvironment_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<Expected>("thousands");  // 15.000
    QTest::addColumn<Expected>("date");       // 01/02/2026

    // Every row converts the same two fields, so these five cells cover all the outcomes: the
    // number with a decimal point or comma, and the date as text, month first or day first.
    const Expected fifteen{"n", "15", "0.000"};
    const Expected fifteenThousand{"n", "15000", "#,##0"};
    const Expected asText{"s", "01/02/2026", "General"};
    const Expected january{"d", "2026-01-02 00:00:00", "mm\\/dd\\/yyyy"};
    const Expected february{"d", "2026-02-01 00:00:00", "dd\\/mm\\/yyyy"};
    QTest::newRow("nothing set") << QStringList{} << fifteen << asText;
    QTest::newRow("LANG=C.UTF-8") << QStringList{"LANG=C.UTF-8"} << fifteen << asText;
    QTest::newRow("LANG=vi_VN.UTF-8")
        << QStringList{"LANG=vi_VN.UTF-8"} << fifteenThousand << february;
    QTest::newRow("LC_ALL over LANG")
        << QStringList{"LANG=C.UTF-8", "LC_ALL=vi_VN.UTF-8"} << fifteenThousand << february;
    // LC_NUMERIC decides more than numbers here: with it set to C the date stays text as well,
    // even though LANG still names Vietnamese.
    QTest::newRow("LC_NUMERIC=C keeps the C rules")
        << QStringList{"LANG=vi_VN.UTF-8", "LC_NUMERIC=C"} << fifteen << asText;
    // Numbers and the order of dates come from separate variables: 15.000 is still 15000 as in
    // Vietnamese, but 01/02/2026 is read as 2 January.
    QTest::newRow("LC_TIME on its own")
        << QStringList{"LANG=vi_VN.UTF-8", "LC_TIME=en_US.UTF-8"} << fifteenThousand << january;
    QTest::newRow("LC_ALL=en_US.UTF-8") << QStringList{"LC_ALL=en_US.UTF-8"} << fifteen << january;
}

void TestValues::settingsFromTheEnvironment() {
    QFETCH(QStringList, environment);
    QFETCH(Expected, thousands);
    QFETCH(Expected, date);
    QVERIFY(writeBytes(dir_.filePath("e.txt"), "15.000;01/02/2026\n"));
    QProcessEnvironment settings = environmentWith(environment);
    // environmentWith does not clear LANGUAGE, so it is given one fixed value here and the
    // machine's own cannot vary the runs.
    settings.insert("LANGUAGE", "en");
    const ConvertRun run = runConvert({"-d", ";", "e.txt"}, dir_.path(), settings);
    QVERIFY2(run.ok(), qPrintable(run.output()));
    const WorkbookContents book = readWorkbook(dir_.filePath("e.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QString differs = cellDiffers(book.cells["A2"], thousands);
    QVERIFY2(differs.isEmpty(), qPrintable("15.000: " + differs));
    differs = cellDiffers(book.cells["B2"], date);
    QVERIFY2(differs.isEmpty(), qPrintable("01/02/2026: " + differs));
}

void TestValues::unknownLocaleIsAUsageError() {
    // The input itself is valid, which leaves the locale's name as the only reason for the run to
    // fail.
    QVERIFY(writeBytes(dir_.filePath("u.txt"), "1\n"));
    const ConvertRun run = runConvert({"--locale", "xx-YY", "u.txt"}, dir_.path());
    const QString differs =
        outcomeDiffers(run, 2,
                       {"harvelo-convert: --locale needs the name of a locale, such as vi-VN, "
                        "en-US, de-DE or C",
                        "Try 'harvelo-convert --help'."});
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    // The name has to be refused before any output is made, so no workbook may be left behind.
    QVERIFY(!QFile::exists(dir_.filePath("u.xlsx")));
}

// With quoting, a comma inside a field is the English group separator.
void TestValues::quotedAmountsOnAnEnglishMachine() {
    // The quotes keep each comma inside its field, so this line has three columns. "1,234" is read
    // as one group of three, 1234, and the unquoted 15.000 as 15 with three decimals.
    QVERIFY(writeBytes(dir_.filePath("q.txt"), "\"1,234.50\",\"1,234\",15.000\n"));
    const ConvertRun run = runConvert({"--csv", "--locale", "en-US", "q.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    const WorkbookContents book = readWorkbook(dir_.filePath("q.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    const QList<Expected> cells{
        {"n", "1234.5", "#,##0.00"}, {"n", "1234", "#,##0"}, {"n", "15", "0.000"}};
    for (int c = 0; c < cells.size(); ++c) {
        const QString differs = cellDiffers(book.cells[harvelo::columnName(c) + "2"], cells[c]);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
}

// The field that says the decimal comma is on the second sheet; the first
// sheet's "1.234" is read by it all the same.
void TestValues::aSplitColumnReadsAlikeOnEverySheet() {
    QByteArray text;
    // Reserves more than the roughly 2.1 million bytes the loop appends, so the buffer does not
    // grow again and again.
    text.reserve(8 * 1048576);
    text += "1.234\n";
    // With the lines before and after it the loop makes 1048576 lines. An xlsx sheet has 1048576
    // rows and the data starts in row 2, so the first sheet takes 1048575 lines and exactly the
    // last one falls on the second. Changing either bound moves the telling field off row 2 of
    // Sheet2, where the script looks.
    for (int i = 1; i < 1048575; ++i)
        text += "7\n";
    text += "117918,70\n";
    QVERIFY(writeBytes(dir_.filePath("long.txt"), text));
    const ConvertRun run =
        runConvert({"--split", "--locale", "en-US", "-d", ";", "long.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    // Only the first cells of each sheet, read as they stream.
    const ProcessRun read =
        runPython({"-c",
                   "import openpyxl, sys\n"
                   "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                   "for sheet in book.worksheets:\n"
                   "    cell = next(sheet.iter_rows(min_row=2, max_row=2))[0]\n"
                   "    print(sheet.title, repr(cell.value), cell.number_format)\n",
                   dir_.filePath("long.xlsx")});
    QVERIFY2(read.ok(), qPrintable(read.output()));
    // en-US alone would make the first cell 1.234 with "0.000". The 1234 shows that the column was
    // judged as a whole before its first sheet was written or settled.
    QCOMPARE(read.out, QStringLiteral("Sheet1 1234 #,##0\nSheet2 117918.7 0.00\n"));
}

// LibreOffice reading the same file as a Vietnamese user's CSV (";", vi-VN,
// special numbers detected): every field where its reading is right, ours
// gives the same value (formats differ: LibreOffice writes its own). Where it
// is wrong ("0123" to 123, "1/2" to a date) ours keeps the text.
void TestValues::agreesWithLibreOfficeUnderVietnamese() {
    if (libreOfficeExecutable().isEmpty())
        SKIP_OUTSIDE_CI("LibreOffice (soffice) is not installed");
    // The comparison below allows no exceptions, so only fields that both programs should read
    // alike belong here. "SEPT2" and "29/02/2025" are among them because both should leave them as
    // text.
    const QStringList fields{"15.000",      "1.234", "1.500.000",  "117918,70",
                             "-117.918,70", "0,5",   "23/01/2026", "01/02/2026 08:30",
                             "15%",         "12,5%", "(1.234)",    "1.000 ₫",
                             "2026-01-23",  "SEPT2", "29/02/2025"};
    // A directory apart from dir_ keeps LibreOffice's workbook, named after the input, away from
    // ours.
    QTemporaryDir office;
    QVERIFY(writeBytes(office.filePath("vi.txt"), fields.join(';').toUtf8() + "\n"));
    // The result is empty on success and otherwise says what failed. The options have to agree
    // with the delimiter and locale of our own run below, or the two programs would be answering
    // different questions.
    const QString failed =
        convertWithLibreOffice({office.filePath("vi.txt")}, office.path(), "xlsx",
                               "Text - txt - csv (StarCalc):59,34,76,1,,1066,false,true");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const ConvertRun run = runConvert({"--locale", "vi-VN", "-d", ";", "-o",
                                       dir_.filePath("ours.xlsx"), office.filePath("vi.txt")},
                                      dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    const WorkbookContents theirs = readWorkbook(office.filePath("vi.xlsx"));
    const WorkbookContents ours = readWorkbook(dir_.filePath("ours.xlsx"));
    QVERIFY2(theirs.ok && ours.ok, qPrintable(theirs.error + ours.error));
    for (int c = 0; c < fields.size(); ++c) {
        // LibreOffice puts the file's first line in row 1 and ours is in row 2, so the same field
        // is at A1 in one workbook and A2 in the other.
        const WorkbookCell& their = theirs.cells[harvelo::columnName(c) + "1"];
        const WorkbookCell& our = ours.cells[harvelo::columnName(c) + "2"];
        // The types must agree before the values count. Numbers are compared as doubles, so 15000
        // and 15000.0 are equal; dates and texts must be identical.
        const bool same = their.type == our.type &&
                          (our.type == "n" ? their.value.toDouble() == our.value.toDouble()
                                           : their.value == our.value);
        QVERIFY2(same, qPrintable(QStringLiteral("%1: LibreOffice %2 %3, ours %4 %5")
                                      .arg(fields[c], their.type, their.value.toString(), our.type,
                                           our.value.toString())));
    }
}

// The guiless main sets up a QCoreApplication, so the tests run without a display. The .moc file
// has to be included after the class because Q_OBJECT is used in a source file rather than a
// header.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
