// A converted file as a person sees it when the workbook is opened: LibreOffice
// prints it, and every field must be there whole, no number as "###" or with
// an exponent, no text cut off by the next column. The sheet gives widths only
// to the columns that need them and asks not to flag codes kept as text.
#include "convertprocess.h"
#include "libreoffice.h"
#include "testfiles.h"
#include "workbookreader.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFixture = fixturePath(QStringLiteral("workbook/mixed.txt"));
// Longer texts are shown as far as their column goes, not whole.
constexpr int kFullTextLength = 50;

QString fixtureText() {
    return QString::fromUtf8(readBytes(kFixture));
}

QString collapsedSpaces(QString text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.replace(spaces, QStringLiteral(" "));
}

}  // namespace

class TestShownWorkbook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsComeBackUnchanged();
    void onlyColumnsThatNeedItAreWidened();
    void everyFieldIsPrintedWhole();

private:
    QTemporaryDir dir_;
    QString workbook_;
};

void TestShownWorkbook::initTestCase() {
    QVERIFY(dir_.isValid());
    workbook_ = dir_.filePath(QStringLiteral("mixed.xlsx"));
    const ConvertRun run =
        runConvert({QStringLiteral("-q"), QStringLiteral("-o"), workbook_, kFixture}, dir_.path());
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
}

void TestShownWorkbook::cellsComeBackUnchanged() {
    // Line k of the fixture is row k + 1; row 1 stays empty.
    QCOMPARE(compareWithOpenpyxl(workbook_, kFixture), QString());
}

void TestShownWorkbook::onlyColumnsThatNeedItAreWidened() {
    QString error;
    const QJsonObject layout = readSheetLayout(workbook_, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Column A holds 1 to 5 and keeps the default width; every other column
    // holds something wider.
    const QJsonObject widths = layout.value(QStringLiteral("widths")).toObject();
    QCOMPARE(widths.keys(),
             QStringList({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")}));
    for (auto it = widths.begin(); it != widths.end(); ++it)
        QVERIFY2(it.value().toDouble() > 8.43, qPrintable(it.key()));
    // The 50-character texts of B and G set their widths, not G's longer note.
    QVERIFY(widths.value(QStringLiteral("G")).toDouble() <=
            widths.value(QStringLiteral("B")).toDouble());

    const QString range = layout.value(QStringLiteral("dimension")).toString();
    QCOMPARE(range, QStringLiteral("A2:G6"));
    QCOMPARE(layout.value(QStringLiteral("ignored")).toVariant(),
             QVariant(QVariantList{
                 QVariantMap{{QStringLiteral("sqref"), range},
                             {QStringLiteral("numberStoredAsText"), QStringLiteral("1")}}}));
}

void TestShownWorkbook::everyFieldIsPrintedWhole() {
    if (libreOfficeExecutable().isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("LibreOffice or pdftotext is not installed (scripts/install-deps)");
    QCOMPARE(convertWithLibreOffice({workbook_}, dir_.path(), QStringLiteral("pdf")), QString());
    const ProcessRun pdftotext =
        runProcess(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), dir_.filePath(QStringLiteral("mixed.pdf")),
                    QStringLiteral("-")});
    QVERIFY2(pdftotext.ok(), qPrintable(pdftotext.output()));
    // Columns may go on to further pages, so each field is looked for anywhere.
    const QString printed = collapsedSpaces(pdftotext.out);

    QVERIFY2(!printed.contains(QStringLiteral("###")), qPrintable(printed));
    QVERIFY(!fixtureText().isEmpty());
    for (const QString& line : fixtureText().split(u'\n', Qt::SkipEmptyParts)) {
        for (const QString& field : line.split(u',')) {
            const QString shown =
                field.size() > kFullTextLength ? field.left(kFullTextLength / 2) : field;
            QVERIFY2(printed.contains(collapsedSpaces(shown)),
                     qPrintable(QStringLiteral("\"%1\" is not shown whole").arg(field)));
        }
    }
}

QTEST_GUILESS_MAIN(TestShownWorkbook)
#include "tst_shownworkbook.moc"
