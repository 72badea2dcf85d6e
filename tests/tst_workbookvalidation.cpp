// The schema check that every workbook read back in the tests goes through:
// parts a lenient reader opens but a spreadsheet program would "repair" must
// fail, named by their part; workbooks of our writer and of libxlsxwriter pass.
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"
#include "tests/support/workbookvalidation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// Runs Debian's Python's zipfile module, which packs and unpacks workbooks.
QString runZipfile(const QStringList& args, const QString& workDir = QString()) {
    // The folder a command runs in matters when packing: the names given to `-c` are relative to
    // it and become the names inside the zip.
    const ProcessRun run = runPython(QStringList{"-m", "zipfile"} + args, workDir);
    // An empty string means success, so callers can chain steps on `isEmpty()`; a failure gives
    // the command as typed, followed by what it printed.
    return run.ok() ? QString()
                    : QStringLiteral("python3 -m zipfile %1: %2")
                          .arg(args.join(QLatin1Char(' ')), run.output());
}

// A first sheet as our writer lays it out, with `cell` in A2 and `tail` after
// sheetData.
QByteArray sheetXml(const QByteArray& cell, const QByteArray& tail) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<dimension ref="A2"/><sheetData><row r="2">)" +
           cell + "</row></sheetData>" + tail + "</worksheet>";
}

// Kept apart from kIgnoredErrors so that a row can join the two in either order: the schema takes
// pageMargins first and rejects the reverse.
const QByteArray kPageMargins =
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)";
const QByteArray kIgnoredErrors =
    R"(<ignoredErrors><ignoredError sqref="A2" numberStoredAsText="1"/></ignoredErrors>)";
// A valid cell: without a `t` attribute the value is read as a number. In the row that uses it,
// the order of the elements after sheetData is the only fault.
const QByteArray kNumberCell = R"(<c r="A2"><v>1</v></c>)";

}  // namespace

// initTestCase() makes two good workbooks once, and the tests run once for each row of their
// `_data` function. Rows that name a part get a variant of `ours_` through workbookWith(); the two
// originals are never changed.
class TestWorkbookValidation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void validWorkbooksPass_data();
    void validWorkbooksPass();
    void faultyPartFails_data();
    void faultyPartFails();

private:
    // Our writer's workbook with `part` replaced by `xml`, packed again as
    // `name`.xlsx beside its unpacked folder `name`.
    QString workbookWith(const QString& name, const QString& part, const QByteArray& xml);

    // Holds the input text, both workbooks and the unpacked folders, and deletes them all when the
    // test object goes.
    QTemporaryDir dir_;
    QString ours_;     // written by harvelo-convert
    QString library_;  // written by libxlsxwriter
};

// Qt Test runs this before any other test function and skips them all if a check here fails, so
// they can rely on both paths.
void TestWorkbookValidation::initTestCase() {
    QVERIFY(writeBytes(dir_.filePath("ours.txt"), "mã,117918.7\n  leading space,1e5\n"));
    const ConvertRun run = runConvert({QStringLiteral("ours.txt")}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    ours_ = dir_.filePath("ours.xlsx");

    // Shared strings (one with a leading space), column widths and
    // ignoredErrors: parts and elements our sheet may write next.
    library_ = dir_.filePath("library.xlsx");
    // A named variable, because `constData()` of a temporary would dangle after its statement.
    const QByteArray name = QFile::encodeName(library_);
    lxw_workbook* workbook = workbook_new(name.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Rows and columns count from 0 here, so (1, 0) is A2 and (1, 1) is B2, the cell whose digits
    // stored as text are exempted below.
    worksheet_write_string(sheet, 1, 0, " leading space", nullptr);
    worksheet_write_string(sheet, 1, 1, "0123", nullptr);
    worksheet_write_number(sheet, 2, 0, 117918.7, nullptr);
    worksheet_set_column(sheet, 0, 1, 24.5, nullptr);
    worksheet_ignore_errors(sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "B2");
    // Closing is what writes the file and frees the workbook, so `workbook` and `sheet` must not
    // be used after it.
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
}

// Returns the new workbook's path, or the error text of the first step that failed; callers tell
// them apart by the ".xlsx" ending.
QString TestWorkbookValidation::workbookWith(const QString& name, const QString& part,
                                             const QByteArray& xml) {
    const QString folder = dir_.filePath(name);
    const QString workbook = folder + QStringLiteral(".xlsx");
    // Rows share one `name`, so the folder may still hold the part an earlier row replaced.
    // Unpacking `ours_` over it restores that part: after the rows that spoil sheet1.xml, the
    // styles row again starts from a good sheet.
    QString error = runZipfile({"-e", ours_, folder});
    if (error.isEmpty() && !writeBytes(folder + QLatin1Char('/') + part, xml))
        error = QStringLiteral("cannot write ") + part;
    // Packed from inside the folder, so that the names start at the package root. Only these four
    // entries go in; a new one at the top level must be added here.
    if (error.isEmpty())
        error =
            runZipfile({"-c", workbook, "[Content_Types].xml", "_rels", "docProps", "xl"}, folder);
    return error.isEmpty() ? workbook : error;
}

void TestWorkbookValidation::validWorkbooksPass_data() {
    QTest::addColumn<QString>("part");  // empty: the workbook as its writer wrote it
    QTest::addColumn<QByteArray>("xml");
    // Counts only while `part` is empty; a row with a part is always built from `ours_`.
    QTest::addColumn<bool>("library");
    QTest::newRow("harvelo-convert") << QString() << QByteArray() << false;
    QTest::newRow("libxlsxwriter") << QString() << QByteArray() << true;
    QTest::newRow("ignoredErrors after pageMargins, xml:space preserve")
        << "xl/worksheets/sheet1.xml"
        << sheetXml(R"(<c r="A2" t="inlineStr"><is><t xml:space="preserve"> x</t></is></c>)",
                    kPageMargins + kIgnoredErrors)
        << false;
}

void TestWorkbookValidation::validWorkbooksPass() {
    QFETCH(QString, part);
    QFETCH(QByteArray, xml);
    QFETCH(bool, library);
    const QString workbook =
        part.isEmpty() ? (library ? library_ : ours_) : workbookWith("valid", part, xml);
    // Anything else is workbookWith()'s error text, shown as the failure message.
    QVERIFY2(workbook.endsWith(".xlsx"), qPrintable(workbook));

    QCOMPARE(validateWorkbookParts(workbook), QString());
    if (!part.isEmpty()) {
        // The same part must pass in each form the check accepts: alone in memory, in the packed
        // workbook above and in the unpacked folder that workbookWith() left.
        QCOMPARE(validateWorkbookPart(part, xml), QString());
        QCOMPARE(validateWorkbookParts(dir_.filePath("valid")), QString());
    }
    const WorkbookContents book = readWorkbook(workbook);
    QVERIFY2(book.ok, qPrintable(book.error));
}

void TestWorkbookValidation::faultyPartFails_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");  // part of the first schema error

    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // clang-format off
    QTest::newRow("ignoredErrors before pageMargins") << sheet
        << sheetXml(kNumberCell, kIgnoredErrors + kPageMargins)
        << "does not match sml-sheet.xsd: line 1: Schemas validity error : Element 'pageMargins': This element is not expected";
    QTest::newRow("unknown cell type") << sheet
        << sheetXml(R"(<c r="A2" t="bogus"><v>1</v></c>)", kPageMargins)
        << "Element 'c', attribute 't': [facet 'enumeration'] The value 'bogus'";
    QTest::newRow("xml:space outside its values") << sheet
        << sheetXml(R"(<c r="A2" t="inlineStr"><is><t xml:space="bogus">x</t></is></c>)", kPageMargins)
        << "Element 't', attribute 'xml:space': [facet 'enumeration'] The value 'bogus'";
    // The error names `fonts`, not `cellXfs`: the sequence lets `cellXfs` come first, and `fonts`
    // is then too late.
    QTest::newRow("styles: cellXfs before fonts") << "xl/styles.xml"
        << QByteArray(R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                      R"(<cellXfs count="1"><xf/></cellXfs><fonts count="1"><font/></fonts></styleSheet>)")
        << "does not match sml-styles.xsd: line 1: Schemas validity error : Element 'fonts': This element is not expected";
    QTest::newRow("relationship without a target") << "xl/_rels/workbook.xml.rels"
        << QByteArray(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
                      R"(</Relationships>)")
        << "does not match opc-relationships.xsd: line 1: Schemas validity error : Element '{http://schemas.openxmlformats.org/package/2006/relationships}Relationship': The attribute 'Target' is required";
    QTest::newRow("extended properties: a count that is no number") << "docProps/app.xml"
        << QByteArray(R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
                      R"(<TotalTime>soon</TotalTime></Properties>)")
        << "does not match shared-documentPropertiesExtended.xsd: line 1: Schemas validity error : Element '{http://schemas.openxmlformats.org/officeDocument/2006/extended-properties}TotalTime': 'soon' is not a valid value of the atomic type 'xs:int'";
    // The end tag closes `a:theme` while `a:themeElements` is still open, so parsing stops before
    // any schema is applied.
    QTest::newRow("theme not well-formed") << "xl/theme/theme1.xml"
        << QByteArray("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements></a:theme>")
        << "is not well-formed XML: line 1: parser error : Opening and ending tag mismatch: themeElements";
    // clang-format on
}

void TestWorkbookValidation::faultyPartFails() {
    QFETCH(QString, part);
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    // The space ends the name, so a longer part name that merely begins the same does not match.
    const QString expected = part + QLatin1Char(' ');
    // A failed check leaves only the lambda, so the calls after it still run and report too.
    const auto failsWithPartName = [&](const QString& problem) {
        QVERIFY2(problem.startsWith(expected) && problem.contains(error), qPrintable(problem));
        QVERIFY2(!problem.contains('\n'), qPrintable(problem));  // the other parts pass
    };

    failsWithPartName(validateWorkbookPart(part, xml));
    const QString workbook = workbookWith("faulty", part, xml);
    QVERIFY2(workbook.endsWith(".xlsx"), qPrintable(workbook));
    failsWithPartName(validateWorkbookParts(workbook));
    failsWithPartName(validateWorkbookParts(dir_.filePath("faulty")));

    // Tests that read workbooks back get the check too.
    const WorkbookContents book = readWorkbook(workbook);
    QVERIFY(!book.ok);
    // Trimmed because a line break at the end would fail the check for a single line.
    failsWithPartName(book.error.trimmed());
}

QTEST_GUILESS_MAIN(TestWorkbookValidation)
#include "tst_workbookvalidation.moc"
