// Our workbook writer against libxlsxwriter, the library it replaced: the
// same cells written by both must give the same parts (numbers compared as
// values, the creation time aside), and every part must validate.

#include "tests/support/convertprocess.h"
#include "tests/support/workbookreader.h"
#include "xlsx/row.h"
#include "xlsx/sheetxml.h"
#include "xlsx/workbookwriter.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

using namespace harvelo::xlsx;

namespace {

// One cell of a fixture: a number with its decimal places, or a text.
struct Cell {
    int row;
    int column;
    QVariant value;  // double or QString
    int decimals = kGeneralFormat;
    // The number format a spreadsheet must find for it, written out by hand
    // ("0.00" for two places); empty for General. libxlsxwriter gets this,
    // our writer the decimals, so a wrong format code shows as a difference.
    QByteArray format = QByteArray();
    // What libxlsxwriter is given for a text it cannot escape itself (NUL,
    // U+FFFE, "_xHHHH_" lookalikes): the text with those escapes applied.
    QString libraryText = QString();
};
using Cells = QList<Cell>;

// A column the sheet must give a width of its own, in pixels of Calibri 11.
struct ColumnWidth {
    int column;
    int pixels;
};
using Widths = QList<ColumnWidth>;

// A sheet after the first ("Sheet1"), with its name, cells and widths.
struct LaterSheet {
    QString name;
    Cells cells;
    Widths widths;
};
using LaterSheets = QList<LaterSheet>;

// Fills row buffers from the cells (ascending rows) and hands each to `write`.
template <typename Write>
void forEachRow(const Cells& cells, Write write) {
    Row row;
    row.reset(-1);
    for (const Cell& cell : cells) {
        if (cell.row != row.index()) {
            if (!row.isEmpty())
                write(row);
            row.reset(cell.row);
        }
        if (cell.value.userType() == QMetaType::Double)
            row.setNumber(cell.column, cell.value.toDouble(), cell.decimals);
        else
            QVERIFY(row.setText(cell.column, cell.value.toString()).ok());
    }
    if (!row.isEmpty())
        write(row);
}

// The cells a sheet must hold, worked out from the fixture alone: in row and
// column order, the last value given to a cell wins and an empty text leaves
// no cell.
std::map<std::pair<int, int>, Cell> sheetCells(const Cells& cells) {
    std::map<std::pair<int, int>, Cell> sheet;
    for (const Cell& cell : cells)
        sheet.insert_or_assign({cell.row, cell.column}, cell);
    for (auto it = sheet.begin(); it != sheet.end();) {
        const QVariant& value = it->second.value;
        it = value.userType() != QMetaType::Double && value.toString().isEmpty() ? sheet.erase(it)
                                                                                 : std::next(it);
    }
    return sheet;
}

// The same cells written with libxlsxwriter's own calls, straight from the
// fixture: formats created in the order of first use as our writer does, the
// widths given column by column and numbers stored as text not flagged over
// the used range.
bool writeSheetWithLibrary(lxw_workbook* workbook, lxw_worksheet* sheet, const Cells& cells,
                           const Widths& widths, std::map<QByteArray, lxw_format*>& formats) {
    bool ok = sheet != nullptr;
    if (!ok)
        return false;
    for (const ColumnWidth& width : widths) {
        // libxlsxwriter adds 5 pixels of margins to the characters it is given.
        ok = ok && worksheet_set_column(sheet, lxw_col_t(width.column), lxw_col_t(width.column),
                                        (width.pixels - 5) / 7.0, nullptr) == LXW_NO_ERROR;
    }
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
    for (const auto& [place, cell] : sheetCells(cells)) {
        firstRow = std::min(firstRow, cell.row);
        lastRow = std::max(lastRow, cell.row);
        firstColumn = std::min(firstColumn, cell.column);
        lastColumn = std::max(lastColumn, cell.column);
        lxw_error error;
        if (cell.value.userType() == QMetaType::Double) {
            lxw_format* format = nullptr;
            if (!cell.format.isEmpty()) {
                lxw_format*& made = formats[cell.format];
                if (!made) {
                    made = workbook_add_format(workbook);
                    format_set_num_format(made, cell.format.constData());
                    // Its style is numbered now, at first use, as ours are:
                    // left to itself, the library numbers it when the row
                    // reaches the file, and a sheet's last row waits there
                    // until the workbook is closed, after the later sheets.
                    lxw_format_get_xf_index(made);
                }
                format = made;
            }
            error = worksheet_write_number(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                           cell.value.toDouble(), format);
        } else {
            const QString text =
                cell.libraryText.isEmpty() ? cell.value.toString() : cell.libraryText;
            error = worksheet_write_string(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                           text.toUtf8().constData(), nullptr);
        }
        ok = ok && error == LXW_NO_ERROR;
    }
    if (lastRow >= 0) {
        char range[32];
        lxw_rowcol_to_range(range, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                            lxw_col_t(lastColumn));
        ok = ok && worksheet_ignore_errors(sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, range) ==
                       LXW_NO_ERROR;
    }
    return ok;
}

// Sheet after sheet, as our writer takes them; the formats are the workbook's.
bool writeWithLibrary(const Cells& cells, const Widths& widths, const LaterSheets& later,
                      const QString& path) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    std::map<QByteArray, lxw_format*> formats;
    bool ok = writeSheetWithLibrary(workbook, workbook_add_worksheet(workbook, nullptr), cells,
                                    widths, formats);
    for (const LaterSheet& sheet : later) {
        ok = ok && writeSheetWithLibrary(
                       workbook, workbook_add_worksheet(workbook, sheet.name.toUtf8().constData()),
                       sheet.cells, sheet.widths, formats);
    }
    return workbook_close(workbook) == LXW_NO_ERROR && ok;
}

QString writeWithOurWriter(const Cells& cells, const QString& path,
                           const LaterSheets& later = LaterSheets()) {
    Status status;
    WriterOptions options;
    options.scratchFolder = QFileInfo(path).absolutePath();
    std::unique_ptr<WorkbookWriter> writer = WorkbookWriter::create(options, &status);
    if (!writer)
        return status.message();
    const auto writeRows = [&](const Cells& rows) {
        forEachRow(rows, [&](Row& row) {
            row.settle();
            if (status.ok())
                status = writer->writeRow(row);
        });
    };
    writeRows(cells);
    for (const LaterSheet& sheet : later) {
        if (status.ok())
            status = writer->addSheet(sheet.name);
        writeRows(sheet.cells);
    }
    if (status.ok())
        status = writer->save(path, QDateTime::currentDateTimeUtc());
    return status.ok() ? QString() : status.message();
}

// A workbook's parts in the order of its zip, read by Python's zipfile rather
// than our own code, once each XML part has passed the schema check.
struct WorkbookParts {
    QString error;  // the schema check's lines, or why the workbook was not read
    QStringList names;
    QHash<QString, QByteArray> contents;
};

// One run of Python for the whole workbook, not one per part: validatexlsx.py
// checks it, then every part follows as "NAME\nSIZE\n" and its bytes.
WorkbookParts readParts(const QString& path) {
    static const QString script = QStringLiteral(
        "import os, sys, zipfile\n"
        "sys.path.insert(0, os.path.dirname(sys.argv[1]))\n"
        "import validatexlsx\n"
        "problem = validatexlsx.validate(sys.argv[2])\n"
        "if problem:\n"
        "    sys.exit(problem)\n"
        "book = zipfile.ZipFile(sys.argv[2])\n"
        "for name in book.namelist():\n"
        "    data = book.read(name)\n"
        "    sys.stdout.buffer.write(b'%s\\n%d\\n' % (name.encode(), len(data)) + data)\n");
    WorkbookParts parts;
    const ProcessRun run =
        runPython({QStringLiteral("-c"), script, QStringLiteral(HARVELO_VALIDATE_XLSX), path});
    if (!run.ok()) {
        parts.error = path + QStringLiteral(": ") + run.output().trimmed();
        return parts;
    }
    const QByteArray& out = run.rawOut;
    for (qsizetype at = 0; at < out.size();) {
        const qsizetype nameEnd = out.indexOf('\n', at);
        const qsizetype sizeEnd = nameEnd < 0 ? -1 : out.indexOf('\n', nameEnd + 1);
        bool sized = false;
        const qsizetype size =
            sizeEnd < 0 ? 0 : out.mid(nameEnd + 1, sizeEnd - nameEnd - 1).toLongLong(&sized);
        if (!sized || sizeEnd + 1 + size > out.size()) {
            parts.error = path + QStringLiteral(": the parts came back cut off");
            return parts;
        }
        const QString name = QString::fromUtf8(out.mid(at, nameEnd - at));
        parts.names << name;
        parts.contents.insert(name, out.mid(sizeEnd + 1, size));
        at = sizeEnd + 1 + size;
    }
    return parts;
}

// Numbers may be spelled differently (libxlsxwriter's %.16G against our
// shortest form) and must only mean the same double; everything else must
// match byte for byte. (Where %.16G loses a digit, see numbersReadBackExactly.)
// The creation time in the document properties is the moment of writing. A
// <v> that is not a number through and through stays as it is and goes into
// `unparsed`.
QByteArray comparable(QByteArray xml, QStringList* unparsed) {
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
    xml = QString::fromUtf8(xml).replace(time, QStringLiteral("(time)")).toUtf8();
    static const QRegularExpression value(QStringLiteral("<v>([^<]*)</v>"));
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("-?[0-9]+(\\.[0-9]+)?([Ee][-+]?[0-9]+)?")));
    QString text = QString::fromUtf8(xml);
    QString out;
    qsizetype last = 0;
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QByteArray written = m.captured(1).toLatin1();
        char* end = nullptr;
        const double parsed = std::strtod(written.constData(), &end);
        if (!number.match(m.captured(1)).hasMatch() ||
            end != written.constData() + written.size()) {
            *unparsed << m.captured(0);
            out += m.captured(0);
            continue;
        }
        out += QStringLiteral("<v>%1</v>").arg(parsed, 0, 'g', 17);
    }
    out += text.mid(last);
    return out.toUtf8();
}

}  // namespace

Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(Widths)
Q_DECLARE_METATYPE(LaterSheets)

class TestWorkbookWriter : public QObject {
    Q_OBJECT

private slots:
    void matchesTheLibrarysOwnCells_data();
    void matchesTheLibrarysOwnCells();
    void wholeNumbersAsPrintfWritesThem();
    void numbersReadBackExactly_data();
    void numbersReadBackExactly();
};

void TestWorkbookWriter::matchesTheLibrarysOwnCells_data() {
    // The sheets after "Sheet1", written after its cells; none for most rows.
    QTest::addColumn<LaterSheets>("later");
    QTest::addColumn<Cells>("cells");
    // Worked out by hand from the widths of Calibri's characters (a digit is
    // 119/16 pixels, the point 60/16) plus 8 pixels of margins.
    QTest::addColumn<Widths>("widths");
    const auto newRow = [](const char* name,
                           const LaterSheets& later = LaterSheets()) -> QTestData& {
        return QTest::newRow(name) << later;
    };

    newRow("one number") << Cells{{1, 0, 42.0}} << Widths{};
    newRow("mixed row") << Cells{{1, 0, 1.0},
                                 {1, 1, QStringLiteral("Trần Thu Trang")},
                                 {1, 2, 117918.7, 2, "0.00"},
                                 {1, 3, QStringLiteral("0913008892")},
                                 {1, 4, 538.07, 2, "0.00"},
                                 {1, 5, 123456789012.0, 0, "0"}}
                        << Widths{{1, 99}, {2, 72}, {3, 83}, {5, 98}};
    newRow("formats in first-use order")
        << Cells{{1, 0, 1.5, 1, "0.0"},
                 {1, 1, 2.0, 0, "0"},
                 {2, 0, 2.25, 2, "0.00"},
                 {2, 1, 3.5, 1, "0.0"},
                 {3, 0, 1.0, 30, "0.000000000000000000000000000000"},
                 {4, 0, 7.0}}
        << Widths{{0, 243}};
    // Thousands of rows, written by several sheet workers in batches: formats
    // first used late (two at once in one row, in column order) keep their
    // first-use numbers, and widths learnt in a late batch reach the head.
    {
        Cells many;
        for (int row = 1; row <= 3000; ++row)
            many << Cell{row, 0, double(row)};
        many << Cell{2000, 1, QStringLiteral("Trần Thu Trang")};
        many << Cell{2100, 2, 117918.7, 2, "0.00"};
        many << Cell{2900, 3, 123456789012.0, 0, "0"} << Cell{2900, 4, 1.5, 1, "0.0"};
        many << Cell{2950, 2, 2.25, 2, "0.00"};
        std::stable_sort(many.begin(), many.end(), [](const Cell& a, const Cell& b) {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        });
        newRow("formats and widths first met in later batches")
            << many << Widths{{1, 99}, {2, 72}, {3, 98}};
    }
    newRow("xml specials and quotes") << Cells{{1, 0, QStringLiteral("a < b && c > d")},
                                               {1, 1, QStringLiteral("\"quoted\" 'single'")},
                                               {1, 2, QStringLiteral("=SUM(A1:A3)")},
                                               {1, 3, QStringLiteral("&amp; already")}}
                                      << Widths{{0, 92}, {1, 108}, {2, 89}, {3, 97}};
    newRow("control characters") << Cells{{1, 0,
                                           QStringLiteral("a\x01"
                                                          "b\x08"
                                                          "c\x0B"
                                                          "d\x0C"
                                                          "e\x0D"
                                                          "f\x1F"
                                                          "g")},
                                          {1, 1, QStringLiteral("tab\tand\nnewline stay")},
                                          {1, 2,
                                           QStringLiteral("del\x7F"
                                                          "stays")},
                                          {1,
                                           3,
                                           QString(QChar(0)) + QStringLiteral("nul"),
                                           kGeneralFormat,
                                           {},
                                           QStringLiteral("_x0000_nul")}}
                                 << Widths{{0, 146}, {1, 156}, {2, 72}};
    newRow("white space at the ends")
        << Cells{{1, 0, QStringLiteral(" leading")},      {1, 1, QStringLiteral("trailing ")},
                 {1, 2, QStringLiteral("\tleading tab")}, {1, 3, QStringLiteral("trailing\n")},
                 {1, 4, QStringLiteral("\rescaped cr")},  {1, 5, QStringLiteral(" ")},
                 {1, 6, QStringLiteral("inner space")}}
        << Widths{{2, 90}, {3, 65}, {4, 87}, {6, 77}};
    newRow("escape look-alikes")
        << Cells{{1,
                  0,
                  QStringLiteral("_x0041_"),
                  kGeneralFormat,
                  {},
                  QStringLiteral("_x005F_x0041_")},
                 {1,
                  1,
                  QStringLiteral("_x00E9_ and _X0d0A_"),
                  kGeneralFormat,
                  {},
                  QStringLiteral("_x005F_x00E9_ and _x005F_X0d0A_")},
                 {1, 2, QString(QChar(0xFFFE)), kGeneralFormat, {}, QStringLiteral("_xFFFE_")},
                 {1,
                  3,
                  QStringLiteral("_x0041") + QChar(1),
                  kGeneralFormat,
                  {},
                  QStringLiteral("_x005F_x0041") + QChar(1)}}
        << Widths{{1, 142}, {3, 67}};
    newRow("no cells at all") << Cells{} << Widths{};
    newRow("wide characters") << Cells{{1, 0, QStringLiteral("Gạo tám thơm")},
                                       {1, 1, QString::fromUtf8("\xF0\x9F\x98\x80 emoji")}}
                              << Widths{{0, 96}, {1, 75}};
    newRow("columns and rows far apart")
        << Cells{{0, 0, QStringLiteral("A1")},         {1, 25, 1.0},
                 {1, 26, QStringLiteral("AA2")},       {7, 701, 2.0},
                 {7, 702, QStringLiteral("AAA8")},     {100000, 16383, 3.0},
                 {1048575, 0, QStringLiteral("last")}, {1048575, 16383, 4.0}}
        << Widths{};
    newRow("numbers in every layout")
        << Cells{{1, 0, 0.0},
                 {1, 1, -0.5, 1, "0.0"},
                 {1, 2, 0.0001, 4, "0.0000"},
                 {1, 3, 0.00001, 5, "0.00000"},
                 {1, 4, 1e-30, 30, "0.000000000000000000000000000000"},
                 {1, 5, 999999999999999.0, 0, "0"},
                 {1, 6, 1e16},
                 {1, 7, -1.25e300}}
        << Widths{{4, 243}, {5, 120}, {7, 83}};
    newRow("a row of empty texts is not written")
        << Cells{{1, 0, 1.0}, {2, 0, QString()}, {2, 3, QString()}, {3, 1, 2.0}} << Widths{};
    newRow("a cell set twice and an emptied cell")
        << Cells{{1, 0, QStringLiteral("first")}, {1, 1, 5.0}, {1, 0, 2.0}, {1, 2, QString()}}
        << Widths{};
    newRow("a text beyond 50 characters shows its first 50")
        << Cells{{1, 0, QString(200, u'W')}, {1, 1, QString(50, u'W')}, {1, 2, QString(51, u'i')}}
        << Widths{{0, 662}, {1, 662}, {2, 177}};
    newRow("rounding to the places shown adds a digit") << Cells{{1, 0, 9999999.996, 2, "0.00"},
                                                                 {1, 1, 9999999.994, 2, "0.00"},
                                                                 {1, 2, -0.5, 0, "0"}}
                                                        << Widths{{0, 87}, {1, 79}};
    newRow("General prints at most 11 characters")
        << Cells{{1, 0, 12345678901.0}, {1, 1, 1234567.0}, {1, 2, 3.14159265358979}, {1, 3, 1e16}}
        << Widths{{0, 90}, {2, 90}};
    // Formats are the workbook's: a format first used on a later sheet comes
    // after those of the first, and one used again keeps its style.
    newRow("two sheets", {{QStringLiteral("Đà Nẵng"),
                           {{1, 0, 2.5, 1, "0.0"},
                            {1, 1, 7.25, 2, "0.00"},
                            {2, 0, QStringLiteral("Nguyễn Văn Ánh")}},
                           {{0, 108}}}})
        << Cells{{1, 0, 1.25, 2, "0.00"}, {1, 1, QStringLiteral("Sheet1 text")}} << Widths{{1, 77}};
    // A sheet without cells between two with cells, and names a file's XML
    // must escape; each sheet's rows start again at the top.
    newRow("three sheets, the middle one empty",
           {{QStringLiteral("a & b \"c\" <d>"), {}, {}},
            {QStringLiteral("đà nẵng (2)"),
             {{1, 0, QStringLiteral("again row 2")}, {5, 3, 4.0, 0, "0"}, {6, 2, 1.5, 1, "0.0"}},
             {{0, 78}}}})
        << Cells{{1, 0, 3.0, 0, "0"}, {1048575, 1, QStringLiteral("last row")}} << Widths{};
}

void TestWorkbookWriter::matchesTheLibrarysOwnCells() {
    QFETCH(LaterSheets, later);
    QFETCH(Cells, cells);
    QFETCH(Widths, widths);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString library = dir.filePath(QStringLiteral("library.xlsx"));
    QCOMPARE(writeWithOurWriter(cells, ours, later), QString());
    QVERIFY(writeWithLibrary(cells, widths, later, library));
    // Nothing but the two workbooks is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("library.xlsx"), QStringLiteral("ours.xlsx")}));

    const WorkbookParts mine = readParts(ours);
    QCOMPARE(mine.error, QString());
    const WorkbookParts theirs = readParts(library);
    QCOMPARE(theirs.error, QString());

    for (int i = 1; i <= later.size() + 1; ++i)
        QVERIFY(theirs.names.contains(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i)));
    QCOMPARE(mine.names, theirs.names);
    for (const QString& part : theirs.names) {
        const QByteArray ourXml = mine.contents.value(part);
        const QByteArray theirXml = theirs.contents.value(part);
        QVERIFY2(!ourXml.isEmpty() && !theirXml.isEmpty(), qPrintable(part));
        QStringList unparsed;
        QCOMPARE(comparable(ourXml, &unparsed), comparable(theirXml, &unparsed));
        QVERIFY2(unparsed.isEmpty(), qPrintable(part + ": " + unparsed.join(", ")));
    }
}

void TestWorkbookWriter::numbersReadBackExactly_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // The first two are where "%.16G" writes 538.0700000000001 and 0.3.
    QTest::newRow("a typed decimal") << 538.07 << "538.07";
    QTest::newRow("needs 17 digits") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("integer") << 373700.0 << "373700";
    QTest::newRow("negative integer") << -42.0 << "-42";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("largest exact integer") << 9007199254740991.0 << "9007199254740991";
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
    QTest::newRow("whole 1E+15") << 1e15 << "1000000000000000";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("largest plain") << 9999999999999998.0 << "9999999999999998";
    QTest::newRow("1E+16") << 1e16 << "1E+16";
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    QTest::newRow("1E-05") << 0.00001 << "1E-05";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("tiny") << 1.5e-7 << "1.5E-07";
    QTest::newRow("three-digit exponent") << -1.25e300 << "-1.25E+300";
    QTest::newRow("largest double") << DBL_MAX << "1.7976931348623157E+308";
    QTest::newRow("smallest subnormal") << 5e-324 << "5E-324";
}

// Whole numbers take a shorter way to their text: the same digits as printf
// writes for them, for random ones of every size and sign.
void TestWorkbookWriter::wholeNumbersAsPrintfWritesThem() {
    std::mt19937_64 random(20261216);
    for (int round = 0; round < 100000; ++round) {
        const int bits = 1 + round % 53;
        double value = double(random() >> (64 - bits));
        if (round % 3 == 0)
            value = -value;
        std::string out;
        appendNumber(out, value);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.0f", value);
        QCOMPARE(QByteArray::fromStdString(out), QByteArray(expected));
    }
}

void TestWorkbookWriter::numbersReadBackExactly() {
    QFETCH(double, value);
    QFETCH(QString, text);
    std::string out;
    appendNumber(out, value);
    QCOMPARE(QString::fromStdString(out), text);
    QCOMPARE(std::strtod(out.c_str(), nullptr), value);

    // And in a workbook, read back by openpyxl.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("number.xlsx"));
    QCOMPARE(writeWithOurWriter(Cells{{1, 0, value}}, path), QString());
    const WorkbookContents read = readWorkbook(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.cells.value(QStringLiteral("A2")).type, QStringLiteral("n"));
    QCOMPARE(read.cells.value(QStringLiteral("A2")).value.toDouble(), value);
}

QTEST_GUILESS_MAIN(TestWorkbookWriter)
#include "tst_workbookwriter.moc"
