// Texts a spreadsheet could take for something else (control characters, the
// workbook format's own "_xHHHH_" escapes, formulas, links, numbers in
// scientific notation) come back exactly as written, through the command and
// through the procedure, read by openpyxl and by LibreOffice. And the same
// input gives the same bytes when SOURCE_DATE_EPOCH is set.
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/casetables.h"
#include "tests/support/reliability.h"
#include "tests/support/testenvironment.h"

#include <QDateTime>
#include <QThread>
#include <QtTest>

using namespace harvelo::reliability;

namespace {

// One case fills one line of the source. Fields are cut at commas and quotes group nothing, so a
// case that needs a comma as text cannot be written here.
struct TextCase {
    const char* name;
    QString line;          // one line of the source: comma-separated fields
    // Applies to the whole line: a case cannot mix decimals with text, since one expected cell
    // type is checked for its fields.
    bool numbers = false;  // its fields are plain decimals, stored as numbers
};

QString controlCharacters() {
    QString text;
    for (char16_t c = 1; c < 0x20; ++c) {
        // A line feed would end the source line and shift the cases after it; tab has a case of
        // its own. CR stays in, which leaves 29 characters.
        if (c != u'\t' && c != u'\n')
            text += QChar(c);
    }
    return text;
}

QString eachInItsOwnField(const QString& text) {
    QStringList fields;
    // Walks UTF-16 units, so a character beyond the Basic Multilingual Plane would be cut into two
    // halves. The control characters passed in are one unit each.
    for (QChar c : text)
        fields << QString(c);
    return fields.join(QLatin1Char(','));
}

// The order of this list is part of the test: sourceText() writes the cases in this order and
// comesBackUnchanged_data() works out their rows from it. No line may hold a line feed, or the
// later rows would no longer match.
const QList<TextCase>& textCases() {
    static const QList<TextCase> cases = [] {
        QList<TextCase> list = {
            {"plain text", QStringLiteral("Nguyễn Văn Ánh,mã số")},
            {"control characters in one field", controlCharacters()},
            {"control characters, one per field", eachInItsOwnField(controlCharacters())},
            {"tabs", QStringLiteral("\tx\t,\t")},
            {"CR inside a field", QStringLiteral("a\rb")},
            {"CR starting and ending fields", QStringLiteral("\ra,b\r,\rc")},
            {"DEL and C1 controls", QStringLiteral("\x7F,\u0085,\u009F")},
            {"formula", QStringLiteral("=1+1,=SUM(A1:A9),=HYPERLINK(\"http://example.com\")")},
            {"at-sign formula", QStringLiteral("@SUM(A1)")},
            {"leading plus", QStringLiteral("+1,+A1")},
            {"leading minus", QStringLiteral("-1+2,-A1")},
            {"lone operators", QStringLiteral("=,+,-,@")},
            {"hyperlinks",
             QStringLiteral(
                 "http://example.com,mailto:a@b.c,https://vi.wikipedia.org/wiki/Việt_Nam,"
                 "www.example.com")},
            {"scientific notation", QStringLiteral("1e5,1E+05,-2.5e-3,1E5,6.02E23")},
            {"number lookalikes", QStringLiteral("0123,1.,.5,-0,1 000,12345678901234567,0x1F")},
            {"dates and times", QStringLiteral("2026-01-23,23/01/2026,12:30,TRUE,#N/A")},
            {"plain decimals", QStringLiteral("117918.70,-12,0.000000000000001"), true},
            {"spaces", QStringLiteral(" lead,trail ,  ,a  b")},
            {"quotes", QStringLiteral("\"quoted\",'apostrophe,\",\"\"")},
            {"XML specials", QStringLiteral("<b>&amp;</b>,]]>,<?xml?>")},
            {"zero-width no-break space starting a line", QStringLiteral("\uFEFFbom,x")},
            {"zero-width no-break space before a number", QStringLiteral("\uFEFF12")},
            {"zero-width no-break space in a later field", QStringLiteral("x,\uFEFF,\uFEFF1")},
            {"noncharacters", QStringLiteral("\uFFFE,a\uFFFF")},
            {"beyond the Basic Multilingual Plane", QStringLiteral("\U0001F600,\U00010348x")},
            {"combining marks and separators", QStringLiteral("e\u0301,a\u2028b,\u00A0")},
        };
        // A source file cannot carry a NUL (it is refused), so that lookalike
        // is left to the tests that set cells directly.
        for (const LookalikeCase& c : escapeLookalikes()) {
            if (!c.text.contains(QChar(0)))
                list.append({c.name, c.text});
        }
        return list;
    }();
    return cases;
}

// Turns a zero-based field index into a column name. The letters have no zero digit, hence the n -
// 1 in both steps: index 25 gives Z, and index 28, the last of the control characters in separate
// fields, has n = 29, which gives C, then n = 1, which gives A, so AC.
QString columnLetters(int index) {
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

QByteArray sourceText() {
    QByteArray text;
    for (const TextCase& c : textCases())
        text += c.line.toUtf8() + '\n';
    return text;
}

}  // namespace

class TestReliabilityContent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void comesBackUnchanged_data();
    void comesBackUnchanged();
    void sameInputSameBytes_data();
    void sameInputSameBytes();
    void everyWorkbookOpensInLibreOffice();

private:
    QTemporaryDir dir_;
    // Both maps are keyed by cell reference, such as "B2". initTestCase() fills them once and the
    // data rows of comesBackUnchanged() just read them.
    QMap<QString, ShownCell> command_;    // written by harvelo-convert
    QMap<QString, ShownCell> procedure_;  // written by harvelo::convertFile
    // One entry per spreadsheet row, counted from zero. Both lists stay empty when LibreOffice is
    // not installed.
    QList<QStringList> commandCsv_;
    QList<QStringList> procedureCsv_;
    // Kept instead of checked in initTestCase(), so a failed LibreOffice export does not stop the
    // direct cell comparisons from running first.
    QString libreOfficeError_;
    WorkbookAudit audit_;
};

void TestReliabilityContent::initTestCase() {
    harvelo::spreadsheet::registerServer();
    const QByteArray text = sourceText();
    QVERIFY(writeBytes(dir_.filePath("content.txt"), text));

    const ConvertRun run = runConvert({"content.txt"}, dir_.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A different name from the command's content.xlsx keeps both workbooks in one folder, and
    // their CSV exports apart as well.
    const QString byProcedure = dir_.filePath("procedure.xlsx");
    const harvelo::ConversionResult result =
        harvelo::convertFile(dir_.filePath("content.txt"), byProcedure);
    QVERIFY2(result.ok(), qPrintable(result.error.withLine()));

    // Reading checks every part against the schemas first.
    QString error;
    QVERIFY2(readShownCells(dir_.filePath("content.xlsx"), &command_, &error), qPrintable(error));
    QVERIFY2(readShownCells(byProcedure, &procedure_, &error), qPrintable(error));

    if (libreOfficeExecutable().isEmpty())
        return;
    const QString csvDir = dir_.filePath("csv");
    libreOfficeError_ =
        convertWithLibreOffice({dir_.filePath("content.xlsx"), byProcedure}, csvDir);
    commandCsv_ = readCsv(csvDir + QStringLiteral("/content.csv"));
    procedureCsv_ = readCsv(csvDir + QStringLiteral("/procedure.csv"));
}

void TestReliabilityContent::comesBackUnchanged_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("numbers");
    // The first case is expected in row 2 of the sheet, so the case at index i is looked up in row
    // i + 2.
    int row = 2;
    for (const TextCase& c : textCases())
        QTest::newRow(c.name) << row++ << c.line.split(QLatin1Char(',')) << c.numbers;
}

void TestReliabilityContent::comesBackUnchanged() {
    QFETCH(int, row);
    QFETCH(QStringList, fields);
    QFETCH(bool, numbers);

    for (const QMap<QString, ShownCell>* cells : {&command_, &procedure_}) {
        const char* writer = cells == &command_ ? "harvelo-convert" : "convertFile";
        for (int f = 0; f < fields.size(); ++f) {
            const QString ref = columnLetters(f) + QString::number(row);
            // A reference missing from the map yields a default ShownCell, so it goes through the
            // same comparison and message as a wrong one.
            const ShownCell cell = cells->value(ref);
            // The type matters as much as the text: "1e5" must be a string cell, while the plain
            // decimal "117918.70" must be a number that still shows its final zero.
            QVERIFY2(cell.text == fields[f] && cell.type == (numbers ? "n" : "s"),
                     qPrintable(QStringLiteral("%1, %2: got %3 \"%4\" for \"%5\"")
                                    .arg(writer, ref, cell.type, cell.text, fields[f])));
        }
    }

    if (libreOfficeExecutable().isEmpty())
        SKIP_OUTSIDE_CI("LibreOffice (soffice) is not installed");
    QVERIFY2(libreOfficeError_.isEmpty(), qPrintable(libreOfficeError_));
    for (const QList<QStringList>* csv : {&commandCsv_, &procedureCsv_}) {
        QVERIFY(csv->size() >= row);
        // The row number counts from one and the list from zero; the size check above keeps this
        // access in range.
        QStringList shown = csv->at(row - 1);
        // Drops empty cells that the export adds after a short row. It stops at the expected field
        // count, so an expected empty last field survives, and an extra cell with text still fails
        // the comparison.
        while (shown.size() > fields.size() && shown.last().isEmpty())
            shown.removeLast();
        QCOMPARE(shown, fields);
    }
}

void TestReliabilityContent::sameInputSameBytes_data() {
    QTest::addColumn<QString>("epoch");
    QTest::newRow("a date") << "1767225600";
    // The edges of what a workbook can carry (outside them the time is
    // ignored, and the workbook dated now).
    QTest::newRow("1980's first second") << "315532800";
    QTest::newRow("9999's last second") << "253402300799";
}

void TestReliabilityContent::sameInputSameBytes() {
    QFETCH(QString, epoch);
    // Two runs that differ in everything the workbook must not depend on: the
    // folder, the temp folder, the time zone and the wall clock.
    QByteArray workbooks[2];
    for (int run = 0; run < 2; ++run) {
        QTemporaryDir folder;
        QTemporaryDir temp;
        const QString sub = folder.filePath(run == 0 ? "a" : "một thư mục khác");
        QVERIFY(QDir().mkpath(sub));
        // The file name is the same in both runs; just the folder around it changes.
        QVERIFY(writeBytes(sub + "/data.txt", sourceText()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SOURCE_DATE_EPOCH", epoch);
        environment.insert("TZ", run == 0 ? "UTC" : "Asia/Ho_Chi_Minh");
        environment.insert("TMPDIR", temp.path());
        if (run == 1) {
            // Waits for the clock to reach another second, so that a current time written in whole
            // seconds would show up as a difference.
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            while (QDateTime::currentSecsSinceEpoch() == second)
                QThread::msleep(50);
        }
        const ConvertRun result = runConvert({"data.txt"}, sub, environment);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // Read into memory now, because both temporary folders are deleted at the end of this
        // pass.
        workbooks[run] = readBytes(sub + "/data.xlsx");
        // Two empty results would compare equal and pass.
        QVERIFY(!workbooks[run].isEmpty());
        // Auditing the first workbook is enough, as the second must match it byte for byte.
        if (run == 0) {
            const QString problems = audit_.check(sub + "/data.xlsx", sourceText());
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }
    }
    QVERIFY2(workbooks[0] == workbooks[1], "the two workbooks differ");
}

// Qt Test runs the slots in the order they are declared, so this one has to stay after
// sameInputSameBytes(), which puts the workbooks into audit_.
void TestReliabilityContent::everyWorkbookOpensInLibreOffice() {
    checkAuditWithLibreOffice(audit_);
}

QTEST_GUILESS_MAIN(TestReliabilityContent)
#include "tst_reliability_content.moc"
