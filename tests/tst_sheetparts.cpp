// The sheet's head and tail and the styles part, byte for byte as
// libxlsxwriter (Debian's 1.1.4) writes them for the same cells (constant-memory mode):
// a fault here shows in seconds, before the slow part-by-part comparison in
// tst_workbookwriter.
#include "xlsx/packageparts.h"
#include "xlsx/sheetrules.h"
#include "xlsx/sheetxml.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace harvelo::xlsx;

namespace {

// One number cell: 0-based row and column, its style (0: none) and value.
struct NumberCell {
    // Within one case the rows must ascend without repeating: sheetOf() opens and closes a row
    // element for each cell, so two cells of one row would give two elements with the same number.
    int row;
    int column;
    int style;
    double value;
};

// A column that must be widened, and the text that widens it.
struct WideText {
    // Counted from 0 like the cells, so column 1 shows up as min="2" max="2". A text listed here
    // need not widen its column: "short" in column 2 gives no col element.
    int column;
    QString text;
};

// The parts are plain char arrays, and two arrays cannot be added, so every expected value starts
// with QByteArray(kDeclaration) and joins the rest to it. The line feed at the end counts in the
// comparison.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

const char kSheetStart[] =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

const char kSheetView[] =
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/>";

const char kPageMargins[] =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/>";

// The whole sheet: head, the cells one row each, tail.
std::string sheetOf(const std::vector<NumberCell>& cells, const std::vector<WideText>& wide) {
    // Extent and widths are gathered from all cells before anything is written, because
    // sheetHead() prints the dimension and the col elements ahead of the first row.
    SheetExtent extent;
    ColumnWidths widths;
    for (const NumberCell& cell : cells)
        extent.add(cell.row, cell.column);
    for (const WideText& text : wide)
        widths.addText(text.column, text.text);
    std::string rows;
    for (const NumberCell& cell : cells) {
        // Rows go in counted from 0 and come out counted from 1: the cell {2, 1, 1, 1.5} becomes
        // row r="3" with the cell B3, style 1 and value 1.5.
        beginRow(rows, cell.row);
        appendNumberCell(rows, cell.row, cell.column, cell.style, cell.value);
        endRow(rows);
    }
    // Without cells the middle is empty, and head and tail alone must yield the single tag
    // <sheetData/>. The tail needs the extent as well, for the range in ignoredErrors, which is
    // left out when there is no cell.
    return sheetHead(extent, widths) + rows + sheetTail(extent);
}

}  // namespace

// QTest::addColumn() and QFETCH carry these types in a QVariant, which needs them declared as
// metatypes. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::vector<NumberCell>)
Q_DECLARE_METATYPE(std::vector<WideText>)
Q_DECLARE_METATYPE(std::vector<QByteArray>)

class TestSheetParts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and takes the slot of the same name with _data as
    // its table, so a test and its table must be renamed together.
    void sheet_data();
    void sheet();
    void styles_data();
    void styles();
    void numbers_data();
    void numbers();
    void decimalsAtTheirPlaces_data();
    void decimalsAtTheirPlaces();
    // Has no table: all rounds run in one call, and the first text that differs ends it.
    void decimalsAtTheirPlacesAsTheSearchFindsThem();
    void texts_data();
    void texts();
};

// In the last case columns 1, 26 and 2 in rows 2 to 4 give B3:AA5. Neither corner has to come from
// one cell: column AA is reached in row 4, while the last row, 5, has its cell in C.
void TestSheetParts::sheet_data() {
    QTest::addColumn<std::vector<NumberCell>>("cells");
    QTest::addColumn<std::vector<WideText>>("wide");
    QTest::addColumn<QByteArray>("expected");

    // No cells: the used range is A1, sheetData is empty and nothing is ignored.
    QTest::newRow("no cells") << std::vector<NumberCell>{} << std::vector<WideText>{}
                              << QByteArray(kDeclaration) + kSheetStart +
                                     "<dimension ref=\"A1\"/>" + kSheetView + "<sheetData/>" +
                                     kPageMargins + "</worksheet>";
    // One cell is a range of one name, not "A2:A2".
    QTest::newRow("one cell") << std::vector<NumberCell>{{1, 0, 0, 1.0}} << std::vector<WideText>{}
                              << QByteArray(kDeclaration) + kSheetStart +
                                     "<dimension ref=\"A2\"/>" + kSheetView +
                                     "<sheetData><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                                     "</sheetData>" +
                                     kPageMargins +
                                     "<ignoredErrors><ignoredError sqref=\"A2\" "
                                     "numberStoredAsText=\"1\"/></ignoredErrors></worksheet>";
    // The range runs from the leftmost to the rightmost column of any row; a
    // <col> for each widened column only, a text past 50 characters counted
    // as 50.
    QTest::newRow("a range and two wide columns")
        << std::vector<NumberCell>{{2, 1, 1, 1.5}, {3, 26, 2, 2.0}, {4, 2, 3, 3.0}}
        << std::vector<WideText>{{1, QStringLiteral("Trần Thu Trang")},
                                 {2, QStringLiteral("short")},
                                 {26, QString(200, u'W')}}
        << QByteArray(kDeclaration) + kSheetStart + "<dimension ref=\"B3:AA5\"/>" + kSheetView +
               "<cols><col min=\"2\" max=\"2\" width=\"14.140625\" customWidth=\"1\"/>"
               "<col min=\"27\" max=\"27\" width=\"94.5703125\" customWidth=\"1\"/></cols>"
               "<sheetData><row r=\"3\"><c r=\"B3\" s=\"1\"><v>1.5</v></c></row>"
               "<row r=\"4\"><c r=\"AA4\" s=\"2\"><v>2</v></c></row>"
               "<row r=\"5\"><c r=\"C5\" s=\"3\"><v>3</v></c></row></sheetData>" +
               kPageMargins +
               "<ignoredErrors><ignoredError sqref=\"B3:AA5\" numberStoredAsText=\"1\"/>"
               "</ignoredErrors></worksheet>";
}

void TestSheetParts::sheet() {
    QFETCH(std::vector<NumberCell>, cells);
    QFETCH(std::vector<WideText>, wide);
    QFETCH(QByteArray, expected);
    // Compared as bytes, so the order of attributes and the absence of white space between
    // elements count as much as the values.
    QCOMPARE(QByteArray::fromStdString(sheetOf(cells, wide)), expected);
}

// Puts each expected part together as start, the numFmts if there are formats, fixed, the cellXfs
// with normal first, and end.
void TestSheetParts::styles_data() {
    QTest::addColumn<std::vector<QByteArray>>("formats");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray start =
        QByteArray(kDeclaration) +
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Fonts, fills, borders and cellStyleXfs do not depend on the number formats, so both cases
    // share them.
    const QByteArray fixed =
        "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
        "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts><fills count=\"2\"><fill>"
        "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
        "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
        "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
        "fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    const QByteArray end =
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
        "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
        "</styleSheet>";
    // This entry is style 0, that of cells without a format, so the format at position k has id
    // 164 + k and style k + 1. Three formats therefore give numFmts a count of 3 but cellXfs a
    // count of 4.
    const QByteArray normal =
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";

    // With no formats the numFmts element is missing altogether, rather than present with a count
    // of 0.
    QTest::newRow("General only") << std::vector<QByteArray>{}
                                  << start + fixed + "<cellXfs count=\"1\">" + normal + end;
    // Custom formats number from 164 in the order given; the code is escaped
    // as an attribute.
    QTest::newRow("three formats")
        << std::vector<QByteArray>{"0.00", "0", "0.0\"<&>\""}
        << start +
               "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"0\"/><numFmt numFmtId=\"166\" "
               "formatCode=\"0.0&quot;&lt;&amp;&gt;&quot;\"/></numFmts>" +
               fixed + "<cellXfs count=\"4\">" + normal +
               "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyNumberFormat=\"1\"/><xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" "
               "borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"166\" "
               "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>" +
               end;
}

void TestSheetParts::styles() {
    QFETCH(std::vector<QByteArray>, formats);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(stylesXml(formats)), expected);
}

void TestSheetParts::numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    // Whole numbers below 2^53 take a shorter road than the rest: both sides
    // of its edges, and of zero's sign.
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // -0.0 == 0.0 is true, so a comparison with zero cannot tell the two apart; the sign has to be
    // looked at by itself to get "-0".
    QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
    QTest::newRow("negative integer") << -42.0 << QByteArray("-42");
    // One digit, the first with two, and a negative one-digit number.
    QTest::newRow("nine") << 9.0 << QByteArray("9");
    QTest::newRow("ten") << 10.0 << QByteArray("10");
    QTest::newRow("minus seven") << -7.0 << QByteArray("-7");
    QTest::newRow("minus ten") << -10.0 << QByteArray("-10");
    QTest::newRow("largest exact integer") << 9007199254740991.0 << QByteArray("9007199254740991");
    QTest::newRow("its negative") << -9007199254740991.0 << QByteArray("-9007199254740991");
    // The first whole number on the far side of the edge. It has 16 digits and is still written
    // plainly, while 1E+16 below, with 17 digits, takes an exponent.
    QTest::newRow("2^53") << 9007199254740992.0 << QByteArray("9007199254740992");
    QTest::newRow("-2^53") << -9007199254740992.0 << QByteArray("-9007199254740992");
    QTest::newRow("1E+16, below 2^54") << 1e16 << QByteArray("1E+16");
    QTest::newRow("-1E+16") << -1e16 << QByteArray("-1E+16");
    // Lies above 9223372036854775807, the largest signed 64-bit integer, so it must be sorted out
    // before any conversion to one: in C++ such a conversion is undefined.
    QTest::newRow("past a 64-bit integer") << 1e19 << QByteArray("1E+19");
    QTest::newRow("large negative") << -1.25e300 << QByteArray("-1.25E+300");
    // Needs 17 significant digits to read back as the same double and has a three-digit exponent;
    // with its sign the text is 24 characters long.
    QTest::newRow("most negative") << -DBL_MAX << QByteArray("-1.7976931348623157E+308");
    QTest::newRow("negative fraction") << -0.5 << QByteArray("-0.5");
}

void TestSheetParts::numbers() {
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    std::string out;
    appendNumber(out, value);
    QCOMPARE(QByteArray::fromStdString(out), text);
}

// A number with a format of some decimal places takes a shorter road when
// those places are all it has; the text must stay the shortest that reads
// back, as the general search finds it.
std::string numberText(double value, int places) {
    // writeNumber() returns the position after its last character, and the length is the distance
    // from the start. The buffer is not initialised, so nothing beyond that pointer may be read.
    char text[kMaxCellXmlBytes];
    return std::string(text, size_t(writeNumber(text, value, places) - text));
}

void TestSheetParts::decimalsAtTheirPlaces_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("two places") << 43190.68 << 2 << QByteArray("43190.68");
    QTest::newRow("negative") << -944.17 << 2 << QByteArray("-944.17");
    QTest::newRow("a trailing zero dropped") << 40973.10 << 2 << QByteArray("40973.1");
    QTest::newRow("below one") << 0.05 << 2 << QByteArray("0.05");
    // The sum is not the double nearest to 0.3, so rounding it to the two places would give a text
    // that reads back as another number.
    QTest::newRow("more digits than the places")
        << 0.1 + 0.2 << 2 << QByteArray("0.30000000000000004");
    QTest::newRow("fewer places than it has") << 3.14159 << 2 << QByteArray("3.14159");
    QTest::newRow("smallest plain") << 0.0001 << 4 << QByteArray("0.0001");
    QTest::newRow("below the smallest plain") << 0.00009 << 5 << QByteArray("9E-05");
    QTest::newRow("nine places") << 0.000123456 << 9 << QByteArray("0.000123456");
    // In hundredths this is 999999999999999, which has 15 digits; the next case, 1000000000000025
    // hundredths, has 16.
    QTest::newRow("largest at two places")
        << 9999999999999.99 << 2 << QByteArray("9999999999999.99");
    QTest::newRow("past it") << 10000000000000.25 << 2 << QByteArray("10000000000000.25");
    // Just below 2^47 doubles lie 1/64 = 0.015625 apart, and the literal is stored as
    // 140737488355327.984375. Both .98 and .99 read back as that value; .98 is the nearer one
    // (0.004375 against 0.005625) and so the text to expect.
    QTest::newRow("a unit in the last place above a hundredth")
        << 140737488355327.99 << 2 << QByteArray("140737488355327.98");
    QTest::newRow("negative zero") << -0.0 << 2 << QByteArray("-0");
    QTest::newRow("whole") << 326.0 << 2 << QByteArray("326");
    QTest::newRow("more places than the short road takes")
        << 0.1234567891 << 10 << QByteArray("0.1234567891");
}

void TestSheetParts::decimalsAtTheirPlaces() {
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(numberText(value, places)), text);
    // Places of -1 leave the writer no hint, so this is the text of the general search. The hint
    // may change the way to the text but not the text.
    QCOMPARE(numberText(value, places), numberText(value, -1));
}

void TestSheetParts::decimalsAtTheirPlacesAsTheSearchFindsThem() {
    // A fixed seed: the standard lays down the output of mt19937_64, so a failing round comes back
    // on the next run.
    std::mt19937_64 random(20270104);
    for (int round = 0; round < 200000; ++round) {
        // Runs through 1 to 9 again and again. As 9 and 4 have no common factor, each number of
        // places meets both the random bits and the typed decimals.
        const int places = 1 + round % 9;
        double value;
        if (round % 4 == 3) {
            // Any double at all, most of which the short road refuses.
            const quint64 bits = random();
            // Copying the bytes gives the double with exactly these bits; a conversion from
            // quint64 would give a whole number instead. Infinities and NaN also come out of it
            // and are skipped, as they have no decimal text.
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Typed decimals of up to 16 digits, most of which it takes.
            const int digits = 1 + int(random() % 16);
            // With 3 digits and 2 places this is a whole number from 0 to 999, so the value lies
            // between 0 and 9.99.
            const double scaled = double(random() % quint64(std::pow(10.0, digits)));
            // One division of two exact numbers is rounded once, so it gives the double nearest to
            // the typed decimal as long as scaled is below 2^53. Odd rounds are negative, and a
            // scaled 0 then gives -0.
            value = scaled / std::pow(10.0, places) * (round % 2 ? -1 : 1);
        }
        QCOMPARE(numberText(value, places), numberText(value, -1));
    }
}

// Texts as a cell's character data: plain ASCII is written eight units at a
// time, so what needs care sits before, on and after the edges of eight.
void TestSheetParts::texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("eight plain") << QStringLiteral("abcdefgh") << QByteArray("abcdefgh");
    // 8 + 1 + 8 units: DEL opens the second eight and one unit is left over. XML 1.0 allows DEL as
    // it is, so it is not escaped.
    QTest::newRow("seventeen plain, DEL among them") << QStringLiteral(
                                                            "abcdefgh\x7F"
                                                            "ijklmnop")
                                                     << QByteArray("abcdefgh\x7Fijklmnop");
    QTest::newRow("an entity first")
        << QStringLiteral("&bcdefghij") << QByteArray("&amp;bcdefghij");
    // Counted from 0, "<" is unit 7, the last of the first eight, ">" is unit 16, the first of the
    // third, and "&" is unit 24, alone after three full blocks.
    QTest::newRow("entities at the edges") << QStringLiteral("abcdefg<hijklmno>pqrstuv&")
                                           << QByteArray("abcdefg&lt;hijklmno&gt;pqrstuv&amp;");
    // The look-alike covers units 6 to 12 and so crosses the edge at 8. Its first underscore is
    // written as _x005F_, since a reader would otherwise turn _x0041_ into "A".
    QTest::newRow("a look-alike across the edge")
        << QStringLiteral("abcdef_x0041_xyz") << QByteArray("abcdef_x005F_x0041_xyz");
    QTest::newRow("a lone underscore")
        << QStringLiteral("abcdefg_hijklmnop") << QByteArray("abcdefg_hijklmnop");
    // The literal is split after \x1F because the "def" that follows would be read as more hex
    // digits. Tab and line feed stay as they are, unlike the control character before them.
    QTest::newRow("controls in a block")
        << QStringLiteral("abc\x1F") + QStringLiteral("defgh\tij\nk")
        << QByteArray("abc_x001F_defgh\tij\nk");
    QTest::newRow("Vietnamese after plain ASCII")
        << QStringLiteral("Nha Trang, Đà Nẵng, Huế")
        << QByteArray("Nha Trang, \xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng, Hu\xE1\xBA\xBF");
    // U+FFFF, not allowed in XML, is unit 7, and the surrogate pair takes units 8 and 9. The pair
    // has to be read as one character to give its four UTF-8 bytes.
    QTest::newRow("non-characters and a pair")
        << QStringLiteral("abcdefg") + QChar(0xFFFF) + QString::fromUtf8("\xF0\x9F\x98\x80") +
               QStringLiteral("hijklmnop")
        << QByteArray("abcdefg_xFFFF_\xF0\x9F\x98\x80hijklmnop");
}

void TestSheetParts::texts() {
    QFETCH(QString, text);
    QFETCH(QByteArray, xml);
    // Starts with some text, to show that appendCellXml() adds to the string and does not replace
    // it.
    std::string out("kept");
    appendCellXml(text, out);
    QCOMPARE(QByteArray::fromStdString(out), "kept" + xml);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSheetParts)
#include "tst_sheetparts.moc"
