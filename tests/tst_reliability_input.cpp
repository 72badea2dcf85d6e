// Bad and borderline input, through harvelo-convert and through the conversion
// procedure the window runs. Each ends either in a workbook that openpyxl,
// xmllint and LibreOffice read back as the text it came from, or in an error
// naming the line and the reason, with an earlier workbook at the output path
// left byte for byte as it was and nothing else written.
#include "core/conversion.h"
#include "core/textreader.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/casetables.h"
#include "tests/support/reliability.h"
#include "tests/support/tablerecords.h"

#include <QDir>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>
#include <utility>

using namespace harvelo::reliability;

namespace {

enum class Input {
    Png,
    Workbook,
    InvalidUtf8InTheMiddle,
    Overlong,
    EncodedSurrogate,
    CutAtTheEnd,
    Nul,
    Utf16Le,
    Utf16Be,
    Utf32Le,
    Utf32Be,
    Utf16OddLength,
    BareCr,
    MostLines,
    TooManyLines,
    MostFields,
    TooManyFields,
    LongestField,
    TooLongField,
    LongestAstralField,
    TooLongAstralField,
    EscapeLookalikes,
    HugeLineOfShortFields,
    HugeLineWithoutComma,
    Folder,
    Missing,
    Removed,
    VietnamesePath,
};

// A text in several encodings: line ends CR LF, an empty line, letters beyond
// Latin-1 and one outside the Basic Multilingual Plane.
const QString kWideText =
    QStringLiteral("mã,số tiền\r\nNguyễn Văn Ánh,117918.70\r\n\r\n\U0001F600,x\r\n");
const QByteArray kWideExpected = "mã,số tiền\nNguyễn Văn Ánh,117918.70\n\U0001F600,x\n";

QByteArray encodeWide(const QString& text, int unitSize, bool bigEndian) {
    QByteArray bytes;
    const QVector<uint> codePoints = (QChar(0xFEFF) + text).toUcs4();
    for (uint cp : codePoints) {
        QVector<uint> units;
        if (unitSize == 4 || cp < 0x10000) {
            units << cp;
        } else {
            units << 0xD800 + ((cp - 0x10000) >> 10) << 0xDC00 + ((cp - 0x10000) & 0x3FF);
        }
        for (uint unit : units) {
            for (int k = 0; k < unitSize; ++k) {
                const int shift = bigEndian ? 8 * (unitSize - 1 - k) : 8 * k;
                bytes.append(char((unit >> shift) & 0xFF));
            }
        }
    }
    return bytes;
}

QByteArray numberedLines(int count, const QByteArray& suffix) {
    QByteArray text;
    text.reserve(count * (8 + suffix.size()));
    for (int i = 1; i <= count; ++i)
        text.append(QByteArray::number(i)).append(suffix).append('\n');
    return text;
}

QByteArray fieldsLine(int count) {
    QByteArray line;
    for (int i = 0; i < count; ++i)
        line.append(i ? "," : "").append(QByteArray::number(i));
    return line + '\n';
}

// The source bytes of an input (empty for the ones that are not a file).
QByteArray sourceBytes(Input input, const QByteArray& earlierWorkbook) {
    switch (input) {
        case Input::Png:
            return QByteArray::fromHex(
                "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                "1f15c4890000000d49444154789c6360000002000001e221bc330000000049454e44ae426082");
        case Input::Workbook:
            return earlierWorkbook;
        case Input::InvalidUtf8InTheMiddle: {
            // Empty lines count: the bad byte is on line 1001 of the file.
            QByteArray text;
            for (int i = 1; i <= 1000; ++i)
                text.append(i % 100 ? "dòng " + QByteArray::number(i) + ",ok\n" : "\n");
            text.append("Nguy\xC3\x28n,1\n");
            return text + numberedLines(1000, ",after");
        }
        case Input::Overlong:
            return "ok\n\xC0\xAF,slash\n";
        case Input::EncodedSurrogate:
            return "a\nb\nc\xED\xA0\x80"
                   "d\n";
        case Input::CutAtTheEnd:
            return "x\nNguy\xE1\xBB";
        case Input::Nul:
            return QByteArray("a,b\nc,d\ne", 9) + QByteArray(1, '\0') + "f\n";
        case Input::Utf16Le:
            return encodeWide(kWideText, 2, false);
        case Input::Utf16Be:
            return encodeWide(kWideText, 2, true);
        case Input::Utf32Le:
            return encodeWide(kWideText, 4, false);
        case Input::Utf32Be:
            return encodeWide(kWideText, 4, true);
        case Input::Utf16OddLength:
            return encodeWide(QStringLiteral("ab\ncd"), 2, false) + 'e';
        case Input::BareCr:
            return "a\rb,c\r\nd\re\n\rf,\r\r\n";
        case Input::MostLines:
            return numberedLines(1048575, ",x");
        case Input::TooManyLines:
            return numberedLines(1048576, QByteArray());
        case Input::MostFields:
            return "a\n" + fieldsLine(16384);
        case Input::TooManyFields:
            return "a\n" + fieldsLine(16385);
        case Input::LongestField:
            return "x," + QString(32767, QChar(0x1ED9)).toUtf8() + '\n';  // ộ
        case Input::TooLongField:
            return "x," + QString(32768, QChar(0x1ED9)).toUtf8() + '\n';
        case Input::LongestAstralField:  // 16,383 pairs and one letter: 32,767 UTF-16 units
            return "x," + QStringLiteral("\U0001F600").repeated(16383).toUtf8() + "a\n";
        case Input::TooLongAstralField:
            return "x," + QStringLiteral("\U0001F600").repeated(16384).toUtf8() + '\n';
        case Input::EscapeLookalikes:  // 32,767 characters, each "_x0041_" stored as 13
            return "x,y\nz," + lookalikesAtTheLimit().toUtf8() + '\n';
        case Input::HugeLineOfShortFields:  // 50 MB: a log of numbers on one line
            return "header\n" + QByteArray("1234567,").repeated(6553600) + '\n';
        case Input::HugeLineWithoutComma:
            return "header\n" + QByteArray(50 << 20, 'a') + '\n';
        case Input::VietnamesePath:
            return "mã,tên,số tiền\nA01,Nguyễn Văn Ánh,117918.70\n";
        case Input::Folder:
        case Input::Missing:
        case Input::Removed:
            break;
    }
    return QByteArray();
}

// What a workbook that fits must read back as.
QByteArray expectedText(Input input, const QByteArray& source) {
    switch (input) {
        case Input::Utf16Le:
        case Input::Utf16Be:
        case Input::Utf32Le:
        case Input::Utf32Be:
            return kWideExpected;
        case Input::BareCr:  // only CR LF ends a line; a CR alone stays in the text
            return "a\rb,c\nd\re\n\rf,\r\n";
        default:
            return source;
    }
}

QString sourceName(Input input) {
    switch (input) {
        case Input::Folder:
            return QStringLiteral("folder.txt");
        case Input::VietnamesePath:
            return QStringLiteral("Dữ liệu tháng 5/Bảng kê số 1.txt");
        default:
            return QStringLiteral("input.txt");
    }
}

// Calls back before the source is read: the first status says whether the
// output exists, and it comes before anything else.
class BeforeReading : public harvelo::ConversionObserver {
public:
    explicit BeforeReading(std::function<void()> action) : action_(std::move(action)) {}
    void outputChecked(bool) override {
        if (action_)
            std::exchange(action_, nullptr)();
    }

private:
    std::function<void()> action_;
};

}  // namespace

Q_DECLARE_METATYPE(Input)

class TestReliabilityInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void throughTheCommand_data() { addRows(true); }
    void throughTheCommand();
    void throughTheProcedure_data() { addRows(false); }
    void throughTheProcedure();
    void lineKeepsALeadingZeroWidthNoBreakSpace();
    void everyWorkbookOpensInLibreOffice();
    // Last: under UBSan its fault ends the program.

private:
    void addRows(bool command);
    struct Case {
        std::shared_ptr<QTemporaryDir> dir;
        QString folder;  // where the output goes
        QString source;  // relative to `folder`
        QString sourcePath;
        QString output;
        QStringList before;   // the folder's entries before the conversion
        QByteArray expected;  // what the workbook must read back as, when it fits
    };
    // The source in a new temporary folder, with an earlier workbook at the output.
    Case prepare(Input input);
    void checkRefusal(Input input, const Case& c);

    QByteArray earlier_;  // a workbook from an earlier conversion
    WorkbookAudit audit_;
};

void TestReliabilityInput::initTestCase() {
    harvelo::spreadsheet::registerServer();
    earlier_ = convertedWorkbook("earlier,1\n");
    QVERIFY(earlier_.startsWith("PK"));
}

void TestReliabilityInput::addRows(bool command) {
    QTest::addColumn<Input>("input");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("line");     // 0: the error concerns no line
    QTest::addColumn<QString>("reason");  // the whole message, after the line

    const auto notUtf8 = [](int byte, int at) {
        return QStringLiteral("the text is not valid UTF-8 (byte 0x%1 at byte %2 of the line)")
            .arg(byte, 2, 16, QLatin1Char('0'))
            .arg(at);
    };
    const QString nul =
        QStringLiteral("the line contains a NUL character, which a worksheet cell cannot hold");
    const QString tooManyFields = QStringLiteral(
        "the line has more than 16384 fields; a worksheet has 16384 columns (A to "
        "XFD)");
    const auto tooLong = [](int field) {
        return QStringLiteral("field %1 has more than 32767 characters, the most a cell holds")
            .arg(field);
    };
    const QString cannotOpen = QStringLiteral("cannot open the file: it does not exist");
    // The command names the option that converts such a file; the window splits it anyway.
    const QString tooManyLines =
        QStringLiteral(
            "the file has more than 1,048,575 non-empty lines; a worksheet has "
            "1,048,576 rows and the first one stays empty") +
        (command ? QStringLiteral("; --split puts the lines past it on further sheets")
                 : QString());
    // clang-format off
    QTest::newRow("PNG image renamed .txt") << Input::Png << false << 1LL << notUtf8(0x89, 1);
    QTest::newRow("workbook renamed .txt") << Input::Workbook << false << 1LL << nul;
    QTest::newRow("invalid UTF-8 in the middle") << Input::InvalidUtf8InTheMiddle << false << 1001LL << notUtf8(0xc3, 5);
    QTest::newRow("overlong UTF-8") << Input::Overlong << false << 2LL << notUtf8(0xc0, 1);
    QTest::newRow("UTF-8-encoded surrogate") << Input::EncodedSurrogate << false << 3LL << notUtf8(0xed, 2);
    QTest::newRow("cut inside a character at the end") << Input::CutAtTheEnd << false << 2LL << notUtf8(0xe1, 5);
    QTest::newRow("NUL byte") << Input::Nul << false << 3LL << nul;
    QTest::newRow("UTF-16 LE with byte-order mark") << Input::Utf16Le << true << 0LL << "";
    QTest::newRow("UTF-16 BE with byte-order mark") << Input::Utf16Be << true << 0LL << "";
    QTest::newRow("UTF-32 LE with byte-order mark") << Input::Utf32Le << true << 0LL << "";
    QTest::newRow("UTF-32 BE with byte-order mark") << Input::Utf32Be << true << 0LL << "";
    QTest::newRow("UTF-16 with an odd byte count") << Input::Utf16OddLength << false << 2LL << "the text is not valid UTF-16LE (the file ends in the middle of a character)";
    QTest::newRow("bare CR inside lines") << Input::BareCr << true << 0LL << "";
    // One conversion of the largest sheet is enough: the procedure is the same code.
    if (command)
        QTest::newRow("1,048,575 lines") << Input::MostLines << true << 0LL << "";
    QTest::newRow("1,048,576 lines") << Input::TooManyLines << false << 1048576LL << tooManyLines;
    QTest::newRow("16,384 fields") << Input::MostFields << true << 0LL << "";
    QTest::newRow("16,385 fields") << Input::TooManyFields << false << 2LL << tooManyFields;
    QTest::newRow("32,767 characters") << Input::LongestField << true << 0LL << "";
    QTest::newRow("32,768 characters") << Input::TooLongField << false << 1LL << tooLong(2);
    QTest::newRow("32,767 UTF-16 units with pairs") << Input::LongestAstralField << true << 0LL << "";
    QTest::newRow("32,768 UTF-16 units with pairs") << Input::TooLongAstralField << false << 1LL << tooLong(2);
    // A cell's length is counted before its escaping for the file: this fits.
    QTest::newRow("32,767 characters of escape lookalikes") << Input::EscapeLookalikes << true << 0LL << "";
    QTest::newRow("50 MB line of short fields") << Input::HugeLineOfShortFields << false << 2LL << tooManyFields;
    QTest::newRow("50 MB line without a comma") << Input::HugeLineWithoutComma << false << 2LL << tooLong(1);
    QTest::newRow("source is a folder") << Input::Folder << false << 0LL << "this is a folder, not a text file";
    QTest::newRow("source is missing") << Input::Missing << false << 0LL << cannotOpen;
    QTest::newRow("source removed before converting") << Input::Removed << false << 0LL << cannotOpen;
    QTest::newRow("Vietnamese letters and spaces in the path") << Input::VietnamesePath << true << 0LL << "";
    // clang-format on
}

TestReliabilityInput::Case TestReliabilityInput::prepare(Input input) {
    Case c;
    c.dir = std::make_shared<QTemporaryDir>();
    c.sourcePath = c.dir->filePath(sourceName(input));
    const QString& sourcePath = c.sourcePath;
    c.folder = QFileInfo(sourcePath).absolutePath();
    c.output = c.folder + QLatin1Char('/') + QFileInfo(sourcePath).completeBaseName() + ".xlsx";
    c.source = QFileInfo(sourcePath).fileName();
    QDir().mkpath(c.folder);
    if (input == Input::Folder) {
        QDir().mkpath(sourcePath);
        writeBytes(sourcePath + "/inside.txt", "a\n");
    } else if (input != Input::Missing) {
        writeBytes(sourcePath, sourceBytes(input, earlier_));
    }
    writeBytes(c.output, earlier_);
    c.before = entries(c.folder);
    c.expected = expectedText(input, readBytes(sourcePath));
    return c;
}

void TestReliabilityInput::checkRefusal(Input input, const Case& c) {
    QVERIFY2(readBytes(c.output) == earlier_, "the earlier workbook changed");
    QStringList expected = c.before;
    if (input == Input::Removed)
        expected.removeAll(c.source);
    QCOMPARE(entries(c.folder), expected);
}

void TestReliabilityInput::throughTheCommand() {
    QFETCH(Input, input);
    QFETCH(bool, fits);
    QFETCH(qint64, line);
    QFETCH(QString, reason);
    const Case c = prepare(input);
    // As a user types it: a name in the current folder, or the whole path.
    const QString argument = input == Input::VietnamesePath ? c.sourcePath : c.source;

    ConvertRun run;
    if (input == Input::Removed) {
        HeldConvert held;  // the path is chosen; the file goes before the command reads it
        QVERIFY(held.start({argument}, c.folder));
        QVERIFY(QFile::remove(c.sourcePath));
        run = held.finish();
    } else {
        run = runConvert({argument}, c.folder);
    }

    if (fits) {
        const QString differences = outcomeDiffers(run, 0, {});
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        const QString problems = audit_.check(c.output, c.expected);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        return;
    }
    const QString message = QStringLiteral("harvelo-convert: %1: ").arg(argument) +
                            (line > 0 ? QStringLiteral("line %1: ").arg(line) : QString()) + reason;
    const QString differences = outcomeDiffers(run, 1, {message});
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    checkRefusal(input, c);
}

void TestReliabilityInput::throughTheProcedure() {
    QFETCH(Input, input);
    QFETCH(bool, fits);
    QFETCH(qint64, line);
    QFETCH(QString, reason);
    const Case c = prepare(input);

    BeforeReading removeSource(input == Input::Removed
                                   ? std::function<void()>([&] { QFile::remove(c.sourcePath); })
                                   : nullptr);
    const harvelo::ConversionResult result = harvelo::convertFile(c.sourcePath, {}, &removeSource);
    QCOMPARE(result.outputPath, c.output);

    if (fits) {
        QVERIFY2(result.ok(), qPrintable(result.error.withLine()));
        const QString problems = audit_.check(c.output, c.expected);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        return;
    }
    QVERIFY(!result.ok());
    QCOMPARE(result.error.line, line);
    QCOMPARE(result.error.message, reason);
    checkRefusal(input, c);
}

// Found by fuzz_textlines: QString::fromUtf8() takes a U+FEFF that starts the
// line for a byte-order mark and drops it. Only the file's first bytes can be
// one.
void TestReliabilityInput::lineKeepsALeadingZeroWidthNoBreakSpace() {
    const harvelo::Result<harvelo::LineTable> table = harvelo::parseTextLines(
        "\xEF\xBB\xBF"
        "a\n\xEF\xBB\xBF"
        "b,1\n");
    QVERIFY(table.ok());
    QCOMPARE(tableLine(table.value(), 0), QStringLiteral("a"));
    QCOMPARE(tableLine(table.value(), 1), QStringLiteral("\uFEFFb,1"));
}

void TestReliabilityInput::everyWorkbookOpensInLibreOffice() {
    checkAuditWithLibreOffice(audit_);
}

QTEST_GUILESS_MAIN(TestReliabilityInput)
#include "tst_reliability_input.moc"
