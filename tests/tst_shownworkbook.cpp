// A converted file as a person sees it when the workbook is opened: LibreOffice
// prints it, and every field must be there whole, no number as "###" or with
// an exponent, no text cut off by the next column. The sheet gives widths only
// to the columns that need them and asks not to flag codes kept as text.
#include "tests/support/convertprocess.h"
#include "tests/support/libreoffice.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <tuple>

namespace {

const QString kFixture = fixturePath(QStringLiteral("workbook/mixed.txt"));
// Longer texts are shown as far as their column goes, not whole.
constexpr int kFullTextLength = 50;

QStringList fixtureLines() {
    return QString::fromUtf8(readBytes(kFixture)).split(u'\n', Qt::SkipEmptyParts);
}

struct PrintedWord {
    int page;
    double x;
    double y;
    QString text;
};

// The words of a PDF with their page and place, as pdftotext -bbox finds them.
QList<PrintedWord> printedWords(const QByteArray& bboxHtml, QString* error) {
    QList<PrintedWord> words;
    QXmlStreamReader xml(bboxHtml);
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes at = xml.attributes();
            const double x = at.value(QLatin1String("xMin")).toDouble();
            const double y = at.value(QLatin1String("yMin")).toDouble();
            words.append({page, x, y, xml.readElementText()});
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return words;
}

// The printed rows from the top, each its words from the first page on and
// from the left: every page prints the same rows at the same height, the
// columns that did not fit going on to the next pages.
QList<QStringList> printedRows(QList<PrintedWord> words, QList<QList<int>>* pages) {
    std::sort(words.begin(), words.end(), [](const PrintedWord& a, const PrintedWord& b) {
        return std::tie(a.y, a.page, a.x) < std::tie(b.y, b.page, b.x);
    });
    QList<QList<PrintedWord>> rows;
    for (const PrintedWord& word : words) {
        if (rows.isEmpty() || word.y - rows.last().first().y > 1.0)
            rows.append(QList<PrintedWord>());
        rows.last().append(word);
    }
    QList<QStringList> texts;
    for (QList<PrintedWord>& row : rows) {
        std::sort(row.begin(), row.end(), [](const PrintedWord& a, const PrintedWord& b) {
            return std::tie(a.page, a.x) < std::tie(b.page, b.x);
        });
        texts.append(QStringList());
        pages->append(QList<int>());
        for (const PrintedWord& word : row) {
            texts.last() << word.text;
            pages->last() << word.page;
        }
    }
    return texts;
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
        SKIP_OUTSIDE_CI("LibreOffice or pdftotext is not installed (scripts/install-deps)");
    QCOMPARE(convertWithLibreOffice({workbook_}, dir_.path(), QStringLiteral("pdf")), QString());
    const ProcessRun pdftotext = runProcess(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), dir_.filePath(QStringLiteral("mixed.pdf")), QStringLiteral("-")});
    QVERIFY2(pdftotext.ok(), qPrintable(pdftotext.output()));
    QString error;
    QList<QList<int>> pages;
    const QList<QStringList> printed = printedRows(printedWords(pdftotext.rawOut, &error), &pages);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Row 1 is empty and not printed: printed row k is line k of the fixture.
    // Each field must be the next words of its row, whole, and each column
    // must start on the same page in every row.
    const QStringList lines = fixtureLines();
    QCOMPARE(printed.size(), lines.size());
    QList<int> columnPages;
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList& words = printed[row];
        const QString where =
            QStringLiteral("row %1 prints [%2]").arg(row + 2).arg(words.join('|'));
        int at = 0;
        const QStringList fields = lines[row].split(u',');
        for (int column = 0; column < fields.size(); ++column) {
            const QString& field = fields[column];
            QVERIFY2(at < words.size(), qPrintable(where + ": no " + field));
            if (row == 0)
                columnPages << pages[row][at];
            QVERIFY2(pages[row][at] == columnPages[column],
                     qPrintable(where + ": " + field + " is on another page"));
            const QStringList expected = field.split(u' ', Qt::SkipEmptyParts);
            int matched = 0;
            int shown = 0;
            while (matched < expected.size() && at < words.size() &&
                   words[at] == expected[matched]) {
                shown += words[at++].size() + 1;
                ++matched;
            }
            if (field.size() <= kFullTextLength) {
                QVERIFY2(matched == expected.size(),
                         qPrintable(where + ": \"" + field + "\" is not shown whole"));
                continue;
            }
            // A longer text shows as far as its column goes, its last word maybe cut.
            if (matched < expected.size() && at < words.size() &&
                expected[matched].startsWith(words[at]))
                shown += words[at++].size();
            QVERIFY2(shown >= kFullTextLength / 2,
                     qPrintable(where + ": too little of \"" + field + "\" is shown"));
            // The last one runs on over the empty columns, also on later pages.
            while (column == fields.size() - 1 && at < words.size() && field.contains(words[at]))
                ++at;
        }
        QVERIFY2(at == words.size(), qPrintable(where + ": more than its fields"));
        QVERIFY2(!words.join(' ').contains(QStringLiteral("###")), qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestShownWorkbook)
#include "tst_shownworkbook.moc"
