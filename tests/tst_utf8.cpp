#include "core/utf8check.h"
#include "core/utf8decoding.h"
#include "tests/support/randomutf8.h"

#include <QtTest>

#include <iterator>
#include <random>

using namespace harvelo;

namespace {

// The bytes placed `offset` bytes past where a buffer starts (a 16-byte
// boundary, or 8), and followed by kSlack bytes no check may take for the
// text's: commas, and bytes that are not UTF-8.
constexpr int kSlack = 16;
QByteArray placedAt(int offset, const QByteArray& bytes) {
    return QByteArray(offset, 'p') + bytes + QByteArray(",\xFF,\xFF").repeated(kSlack / 4);
}

// `size` bytes of ASCII, no two of a block alike: a byte widened to the
// wrong unit shows.
QByteArray asciiRun(int size) {
    QByteArray run(size, ' ');
    for (int i = 0; i < size; ++i)
        run[i] = char('A' + i % 58);
    return run;
}

// The whole-file check as it was written first, a byte at a time past each
// word of ASCII: the reference for the check that goes a block at a time.
qint64 bytewiseInvalidUtf8(const unsigned char* s, qint64 n) {
    for (qint64 i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            lo = c == 0xE0 ? 0xA0 : lo;
            hi = c == 0xED ? 0x9F : hi;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            lo = c == 0xF0 ? 0x90 : lo;
            hi = c == 0xF4 ? 0x8F : hi;
        } else {
            return i;
        }
        if (i + extra >= n || s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += extra + 1;
    }
    return -1;
}

// Valid text of `size` bytes with characters of two, three and four bytes
// throughout (ASCII where none fits): what a fault placed after it follows,
// or what follows the fault. `first` picks the piece it starts with.
QByteArray lettersOfSize(int size, int first = 0) {
    static const char* const pieces[] = {"a", "\xE1\xBA\xA7", "\xC4\x90", "\xF0\x9D\x84\x9E",
                                         "n", "\xE1\xBB\x91"};
    QByteArray bytes;
    for (int k = first; bytes.size() < size; ++k) {
        const QByteArray piece(pieces[k % std::size(pieces)]);
        bytes += bytes.size() + piece.size() <= size ? piece : QByteArray("a");
    }
    return bytes;
}

// Checks `bytes` every way there is: the reference, the check a byte at a
// time, findInvalidUtf8() and, where this processor runs it, the check of
// blocks, whose verdict alone is held against `fault`. Empty when they all
// find `fault` (-1 for none), else what each found.
QString checkedEveryWay(const QByteArray& bytes, qint64 fault) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 n = bytes.size();
    const qint64 reference = bytewiseInvalidUtf8(data, n);
    const qint64 scalar = harvelo::utf8check::scalar(data, n);
    const qint64 found = findInvalidUtf8(data, n);
    const harvelo::utf8check::Verdict blocks = harvelo::utf8check::blocks();
    const bool blocksValid = blocks ? blocks(data, n) : fault < 0;
    if (reference == fault && scalar == fault && found == fault && blocksValid == (fault < 0))
        return QString();
    return QStringLiteral(
               "%1: expected %2, the reference finds %3, the check a byte at a time %4, "
               "findInvalidUtf8 %5; the blocks are %6")
        .arg(QString::fromLatin1(bytes.toHex(' ')))
        .arg(fault)
        .arg(reference)
        .arg(scalar)
        .arg(found)
        .arg(blocks ? (blocksValid ? "valid" : "not valid") : "not checked here");
}

}  // namespace

// UTF-8 text: the check of a whole text (every fault in every place, the check
// of blocks held to the one a byte at a time) and the decoding of valid text
// into reused strings.
class TestUtf8 : public QObject {
    Q_OBJECT

private slots:
    void checksAndDecodesAfterAnyRunOfAscii_data();
    void checksAndDecodesAfterAnyRunOfAscii();
    void checksLikeTheBytewiseCheck();
    void findsEachFaultAnywhere_data();
    void findsEachFaultAnywhere();
    void checksInBlocksWhereTheProcessorCan();
    void decodesLikeQt();
};

void TestUtf8::checksAndDecodesAfterAnyRunOfAscii_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fault");  // offset of the first faulty byte, -1 for none
    // ASCII is stepped over a word at a time up to the first other byte: what
    // follows a run of any length, within a word or past it, is still seen.
    const struct {
        const char* name;
        QByteArray tail;
        qint64 faultInTail;
    } tails[] = {
        {"invalid byte",
         QByteArray("\xFF"
                    "abcdefghij"),
         0},
        {"NUL",
         QByteArray("\0"
                    "abcdefghij",
                    11),
         0},
        {"character cut at the end", QByteArray("\xC3"), 0},
        {"letters, then an invalid byte",
         QByteArray("\xC3\xA0"
                    "b\xE1\xBB\x87"
                    "c\xFF"),
         7},
        {"letters and ASCII",
         QByteArray("\xC3\xA0"
                    "bcdefghijk\xF0\x9D\x84\x9E"
                    "z"),
         -1},
    };
    for (int run = 0; run <= 40; ++run) {
        for (const auto& tail : tails) {
            QTest::addRow("%d ASCII, %s", run, tail.name)
                << asciiRun(run) + tail.tail
                << (tail.faultInTail < 0 ? -1 : run + tail.faultInTail);
        }
    }
    // Runs after a character, to the end of the text or to another character.
    const struct {
        const char* name;
        QByteArray bytes;
    } characters[] = {
        {"2-byte", QByteArray("\xC3\xA0")},
        {"3-byte", QByteArray("\xE1\xBB\x87")},
        {"4-byte", QByteArray("\xF0\x9D\x84\x9E")},
    };
    for (int run = 0; run <= 40; ++run) {
        QTest::addRow("%d ASCII alone", run) << asciiRun(run) << qint64(-1);
        for (const auto& character : characters) {
            const QByteArray ascii = asciiRun(run);
            QTest::addRow("%s character, %d ASCII to the end", character.name, run)
                << character.bytes + ascii << qint64(-1);
            QTest::addRow("%s character, %d ASCII, %s character", character.name, run,
                          character.name)
                << character.bytes + ascii + character.bytes << qint64(-1);
        }
    }
    // A fault at every place of the first three blocks of sixteen.
    const struct {
        const char* name;
        QByteArray bytes;
    } faults[] = {
        {"invalid byte", QByteArray("\xFF")},          {"NUL", QByteArray(1, '\0')},
        {"continuation byte", QByteArray("\x80")},     {"cut character", QByteArray("\xE1\xBB")},
        {"overlong form", QByteArray("\xE0\x80\x80")},
    };
    for (int at = 0; at < 48; ++at) {
        for (const auto& fault : faults) {
            QTest::addRow("%s at byte %d of 48", fault.name, at)
                << QByteArray(at, 'z') + fault.bytes + QByteArray(48 - at, 'z') << qint64(at);
        }
    }
}

void TestUtf8::checksAndDecodesAfterAnyRunOfAscii() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fault);
    // Wherever the text starts in memory, and with bytes after its end that
    // would count as faults if they were looked at.
    for (int offset = 0; offset < 16; ++offset) {
        const QByteArray buffer = placedAt(offset, bytes);
        const char* text = buffer.constData() + offset;
        const auto* data = reinterpret_cast<const unsigned char*>(text);
        QCOMPARE(findInvalidUtf8(data, bytes.size()), fault);
        if (fault >= 0)
            continue;
        // Into strings that held something longer and something shorter
        // before; with the bytes after the text readable or not.
        for (QString decoded : {QString(64, QLatin1Char('-')), QStringLiteral("-")}) {
            decodeUtf8Into(decoded, text, bytes.size());
            QCOMPARE(decoded, QString::fromUtf8(bytes));
        }
        for (QString decoded : {QString(64, QLatin1Char('-')), QStringLiteral("-")}) {
            decodeUtf8Into(decoded, text, bytes.size(), bytes.size() + kSlack);
            QCOMPARE(decoded, QString::fromUtf8(bytes));
        }
    }
}

// Random text with a few bytes changed or dropped: every way of checking
// finds the same first fault as a check that goes a byte at a time.
void TestUtf8::checksLikeTheBytewiseCheck() {
    // Bytes that start, continue, or break characters at the edges of ranges.
    static const char edges[] = {'\x00', '\x41', '\x80', '\x8F', '\x90', '\x9F', '\xA0',
                                 '\xBF', '\xC0', '\xC1', '\xC2', '\xDF', '\xE0', '\xED',
                                 '\xEF', '\xF0', '\xF4', '\xF5', '\xFF'};
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = randomUtf8(random, 1 + int(random() % 16));
        for (int edit = int(random() % 3); edit > 0 && !bytes.isEmpty(); --edit) {
            const int at = int(random() % uint(bytes.size()));
            switch (random() % 3) {
                case 0:
                    bytes[at] = char(random());
                    break;
                case 1:
                    bytes[at] = edges[random() % std::size(edges)];
                    break;
                default:
                    bytes.remove(at, 1);
            }
        }
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const QString wrong = checkedEveryWay(bytes, bytewiseInvalidUtf8(data, bytes.size()));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

// Each kind of fault, and the characters at the edges of the valid ranges,
// after text of every length up to three blocks and before text of every
// length up to more than a block: in the first, middle or last block, across
// two, and at the very end.
void TestUtf8::findsEachFaultAnywhere_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fault");  // its offset in `bytes`, -1 for none
    QTest::newRow("NUL") << QByteArray(1, '\0') << 0;
    QTest::newRow("continuation byte 80") << QByteArray("\x80") << 0;
    QTest::newRow("continuation byte BF") << QByteArray("\xBF") << 0;
    QTest::newRow("continuation byte after a character") << QByteArray("\xC3\xA0\x80") << 2;
    QTest::newRow("fifth byte") << QByteArray("\xF0\x90\x80\x80\x80") << 4;
    QTest::newRow("overlong C0 80") << QByteArray("\xC0\x80") << 0;
    QTest::newRow("overlong C1 BF") << QByteArray("\xC1\xBF") << 0;
    QTest::newRow("overlong E0 80 80") << QByteArray("\xE0\x80\x80") << 0;
    QTest::newRow("overlong E0 9F BF") << QByteArray("\xE0\x9F\xBF") << 0;
    QTest::newRow("overlong F0 80 80 80") << QByteArray("\xF0\x80\x80\x80") << 0;
    QTest::newRow("overlong F0 8F BF BF") << QByteArray("\xF0\x8F\xBF\xBF") << 0;
    QTest::newRow("surrogate ED A0 80") << QByteArray("\xED\xA0\x80") << 0;
    QTest::newRow("surrogate ED BF BF") << QByteArray("\xED\xBF\xBF") << 0;
    QTest::newRow("past U+10FFFF F4 90 80 80") << QByteArray("\xF4\x90\x80\x80") << 0;
    QTest::newRow("past U+10FFFF F4 BF BF BF") << QByteArray("\xF4\xBF\xBF\xBF") << 0;
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << 0;
    QTest::newRow("lead byte F7") << QByteArray("\xF7\xBF\xBF\xBF") << 0;
    QTest::newRow("lead byte F8") << QByteArray("\xF8\x88\x80\x80\x80") << 0;
    QTest::newRow("byte FE") << QByteArray("\xFE") << 0;
    QTest::newRow("byte FF") << QByteArray("\xFF") << 0;
    // Cut by the text after it, or by the end of the text.
    QTest::newRow("2-byte character cut") << QByteArray("\xC3") << 0;
    QTest::newRow("3-byte character cut after 1") << QByteArray("\xE1") << 0;
    QTest::newRow("3-byte character cut after 2") << QByteArray("\xE1\xBB") << 0;
    QTest::newRow("4-byte character cut after 1") << QByteArray("\xF1") << 0;
    QTest::newRow("4-byte character cut after 2") << QByteArray("\xF1\x80") << 0;
    QTest::newRow("4-byte character cut after 3") << QByteArray("\xF1\x80\x80") << 0;
    QTest::newRow("4-byte character cut by a lead byte") << QByteArray("\xF1\x80\xC3\xA0") << 0;
    // The first and last characters of each range are valid.
    QTest::newRow("valid C2 80") << QByteArray("\xC2\x80") << -1;
    QTest::newRow("valid DF BF") << QByteArray("\xDF\xBF") << -1;
    QTest::newRow("valid E0 A0 80") << QByteArray("\xE0\xA0\x80") << -1;
    QTest::newRow("valid ED 9F BF") << QByteArray("\xED\x9F\xBF") << -1;
    QTest::newRow("valid EE 80 80") << QByteArray("\xEE\x80\x80") << -1;
    QTest::newRow("valid EF BF BF") << QByteArray("\xEF\xBF\xBF") << -1;
    QTest::newRow("valid F0 90 80 80") << QByteArray("\xF0\x90\x80\x80") << -1;
    QTest::newRow("valid F1 80 80 80") << QByteArray("\xF1\x80\x80\x80") << -1;
    QTest::newRow("valid F4 8F BF BF") << QByteArray("\xF4\x8F\xBF\xBF") << -1;
}

void TestUtf8::findsEachFaultAnywhere() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, fault);
    for (int before = 0; before <= 48; ++before) {
        for (int after = 0; after <= 20; ++after) {
            // Letters after it, or ASCII: a block of ASCII is looked at less.
            for (const QByteArray& rest : {lettersOfSize(after, before), QByteArray(after, 'z')}) {
                const QString wrong = checkedEveryWay(lettersOfSize(before) + bytes + rest,
                                                      fault < 0 ? -1 : before + fault);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }
}
// The tests above hold the check of blocks to the same answers where the
// processor runs it; here, that it runs wherever it can.
void TestUtf8::checksInBlocksWhereTheProcessorCan() {
#if defined(__x86_64__) && defined(__GNUC__)
    QCOMPARE(harvelo::utf8check::blocks() != nullptr, bool(__builtin_cpu_supports("ssse3")));
#else
    QSKIP("the check of blocks is written for x86-64");
#endif
}

// Random valid text decodes as Qt decodes it, into one string reused
// throughout, so that it grows and shrinks.
void TestUtf8::decodesLikeQt() {
    std::mt19937 random(20261217);
    QString decoded;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = randomUtf8(random, int(random() % 8));
        decodeUtf8Into(decoded, bytes.constData(), bytes.size());
        QCOMPARE(decoded, QString::fromUtf8(bytes));
    }
    // A string shared with another is left as it was.
    QString shared = QStringLiteral("shared text");
    const QString copy = shared;
    decodeUtf8Into(shared, "\xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng", 11);
    QCOMPARE(shared, QStringLiteral("Đà Nẵng"));
    QCOMPARE(copy, QStringLiteral("shared text"));
    // So is a buffer a string only wraps.
    static const QChar raw[] = {u'r', u'a', u'w'};
    QString wrapped = QString::fromRawData(raw, 3);
    decodeUtf8Into(wrapped, "ab", 2);
    QCOMPARE(wrapped, QStringLiteral("ab"));
    QCOMPARE(raw[0], QChar(u'r'));
}

QTEST_GUILESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
