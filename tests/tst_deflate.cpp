// The sheet's deflate pipeline: pieces packed on worker threads must join
// into one raw deflate stream that zlib inflates back to the exact text, with
// the CRC-32 that zlib computes, whatever the piece boundaries.

#include "tests/support/threadcount.h"
#include "xlsx/deflate.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <zlib.h>

#include <algorithm>
#include <string>

using namespace harvelo::xlsx;

namespace {

// Inflates a raw deflate stream with zlib; false unless it ends properly.
bool inflateRaw(const std::string& packed, std::string* text) {
    // Negative window bits tell zlib to expect raw deflate, without a zlib header or trailer. No
    // checksum is verified here, so the caller has to compare the CRC itself.
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    char buffer[65536];
    // A truncated stream cannot hang this loop: once inflate() can make no progress it returns
    // Z_BUF_ERROR, which ends the loop and makes the result false.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is what inflate() left unused, so the difference is what it wrote. This also
        // runs after the call that returns Z_STREAM_END, which can still deliver text.
        text->append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Bytes left after the final block count as a failure. That catches a piece marked as the last
    // one too early, with more pieces packed behind it.
    return result == Z_STREAM_END && stream.avail_in == 0;
}

// Text that compresses somewhat, like a sheet: XML-ish runs with random parts.
std::string sampleText(QRandomGenerator& random, size_t size, bool compressible) {
    std::string text;
    text.reserve(size);
    // A round in the compressible case adds a whole cell and may overshoot, so resize() below cuts
    // the text to size, even inside a tag: size 1 gives "<".
    while (text.size() < size) {
        if (compressible) {
            text += "<c r=\"A";
            text += std::to_string(random.bounded(100000));
            text += "\" t=\"inlineStr\"><is><t>";
            // The upper bound is exclusive: one letter repeated 1 to 11 times.
            text += std::string(size_t(random.bounded(1, 12)), char('a' + random.bounded(26)));
            text += "</t></is></c>";
        } else {
            text.push_back(char(random.bounded(256)));
        }
    }
    text.resize(size);
    return text;
}

}  // namespace

// Qt Test runs a slot once for every row of the slot with the same name plus "_data"; QFETCH reads
// the row's columns by name.
class TestDeflate : public QObject {
    Q_OBJECT

private slots:
    void piecesJoinIntoOneStream_data();
    void piecesJoinIntoOneStream();
    void sinkFailureIsReported();
    void workersStartWithASecondPiece();
    void crcsCombine_data();
    void crcsCombine();
};

void TestDeflate::piecesJoinIntoOneStream_data() {
    QTest::addColumn<int>("textSize");
    QTest::addColumn<int>("maxPiece");  // pieces are 0 to maxPiece bytes
    QTest::addColumn<bool>("compressible");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("level");

    // With maxPiece 0, bounded(1) yields 0, so the deflater gets a single empty piece.
    QTest::newRow("nothing at all") << 0 << 0 << true << 2 << 3;
    QTest::newRow("one byte") << 1 << 1 << true << 2 << 3;
    QTest::newRow("shorter than one piece") << 1000 << 1 << true << 2 << 3;
    QTest::newRow("single-byte and empty pieces") << 3000 << 1 << true << 2 << 3;
    // A deflate back reference reaches up to 32 KiB, so here the history for one piece spans
    // several earlier pieces.
    QTest::newRow("pieces shorter than the window") << 300000 << 5000 << true << 2 << 3;
    QTest::newRow("large pieces") << 6000000 << 1500000 << true << 2 << 3;
    QTest::newRow("random bytes") << 2000000 << 300000 << false << 2 << 3;
    QTest::newRow("one thread") << 1000000 << 200000 << true << 1 << 3;
    QTest::newRow("four threads") << 1000000 << 100000 << true << 4 << 3;
    QTest::newRow("level 1") << 1000000 << 200000 << true << 2 << 1;
    QTest::newRow("level 0") << 500000 << 100000 << true << 2 << 0;
}

void TestDeflate::piecesJoinIntoOneStream() {
    QFETCH(int, textSize);
    QFETCH(int, maxPiece);
    QFETCH(bool, compressible);
    QFETCH(int, threads);
    QFETCH(int, level);

    // The seed comes from the row's sizes, so a failing row repeats with the same text and the
    // same boundaries.
    QRandomGenerator random(quint32(textSize) ^ quint32(maxPiece));
    const std::string text = sampleText(random, size_t(textSize), compressible);

    std::string packed;
    ParallelDeflater deflater(
        [&packed](const char* data, size_t size) {
            packed.append(data, size);
            return Status();
        },
        threads, level);
    size_t at = 0;
    // The second condition lets an empty text in for one write. Its position stays 0, so the break
    // at the end of the body is what stops the loop.
    while (at < text.size() || at == 0) {
        // Random boundaries, with empty pieces among them when maxPiece is small.
        const size_t size = std::min(text.size() - at, size_t(random.bounded(maxPiece + 1)));
        std::string piece = text.substr(at, size);
        QVERIFY(deflater.write(piece).ok());
        at += size;
        if (text.empty())
            break;
    }
    QVERIFY(deflater.finish().ok());
    // Size, CRC and tail are read after finish(), when every piece has been accounted for.
    QCOMPARE(deflater.size(), quint64(text.size()));
    QCOMPARE(deflater.crc(),
             quint32(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
    // The tail is the whole text when that is shorter than the window, as in the 1000-byte row,
    // and otherwise its last kDeflateWindow bytes.
    const size_t window = std::min(text.size(), kDeflateWindow);
    QCOMPARE(deflater.tail(), text.substr(text.size() - window));

    // The caller ends the stream; priming its last piece with the tail must work.
    const std::string ending = "</sheetData></worksheet>";
    // The ending is packed into the same string, right behind the joined pieces. Without this
    // final piece inflateRaw() would not see Z_STREAM_END.
    PieceDeflater last(level);
    QVERIFY(last.deflate(ending.data(), ending.size(), deflater.tail().data(),
                         deflater.tail().size(), true, packed)
                .ok());
    std::string inflated;
    QVERIFY(inflateRaw(packed, &inflated));
    QVERIFY(inflated == text + ending);
    // Short texts are left out because fixed costs weigh too much in them, and random bytes
    // because they do not compress.
    if (compressible && textSize > 100000)
        QVERIFY(packed.size() < text.size() / 3);
}

void TestDeflate::sinkFailureIsReported() {
    int calls = 0;
    ParallelDeflater deflater(
        [&calls](const char*, size_t) {
            // The failure comes once, on the second call. A third call would succeed and raise the
            // count to 3, which the last check would notice.
            return ++calls == 2 ? Status::failure(QStringLiteral("disk full")) : Status();
        },
        2);
    Status status;
    // Packing runs on other threads, so the failure may surface some writes after the piece that
    // met it, or not before finish(). Either is accepted.
    for (int i = 0; i < 50 && status.ok(); ++i) {
        std::string piece(100000, 'x');
        status = deflater.write(piece);
    }
    if (status.ok())
        status = deflater.finish();
    QCOMPARE(status.message(), QStringLiteral("disk full"));
    QCOMPARE(calls, 2);  // nothing more reaches a failed sink
}

// A two-line file is one piece: packing it starts no thread. Workers start
// one at a time as pieces wait, never more than asked for.
void TestDeflate::workersStartWithASecondPiece() {
    const auto threadCount = threadCountOfThisProcess;
    if (threadCount() == 0)
        QSKIP("the system does not say how many threads run");
    std::string packed;
    ParallelDeflater deflater(
        [&packed](const char* data, size_t size) {
            packed.append(data, size);
            return Status();
        },
        4);
    const int before = threadCount();
    std::string piece = "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>";
    std::string text = piece + piece;
    QVERIFY(deflater.write(piece).ok());
    QCOMPARE(threadCount(), before);
    piece = text.substr(text.size() / 2);
    QVERIFY(deflater.write(piece).ok());
    QCOMPARE(threadCount(), before + 1);
    for (int i = 0; i < 200; ++i) {
        piece = std::string(100000, char('a' + i % 26));
        text += piece;
        QVERIFY(deflater.write(piece).ok());
        QVERIFY(threadCount() <= before + 4);
    }
    QVERIFY(deflater.finish().ok());
    QCOMPARE(deflater.size(), quint64(text.size()));
}

void TestDeflate::crcsCombine_data() {
    // The length must stay 64-bit: 5 GiB + 7 is 5368709127, which cut to 32 bits would be
    // 1073741831 and give another CRC.
    QTest::addColumn<quint64>("sizeB");
    // The loop does not run, crcB stays 0, and combining must return crcA unchanged.
    QTest::newRow("empty") << quint64(0);
    QTest::newRow("small") << quint64(1000);
    // Past what a 32-bit length holds, as zlib's is on Windows.
    QTest::newRow("over 4 GiB") << (quint64(5) << 30) + 7;
}

void TestDeflate::crcsCombine() {
    QFETCH(quint64, sizeB);
    // B is zeros, streamed: its CRC alone, and A's carried on through it.
    const QByteArray a = "một khối đầu";
    const quint32 crcA = harvelo::xlsx::crc32Of(0, a.data(), size_t(a.size()));
    const std::string zeros(1 << 20, '\0');
    quint32 crcB = 0;
    quint32 crcAB = crcA;
    for (quint64 left = sizeB; left > 0;) {
        const size_t step = size_t(std::min<quint64>(left, zeros.size()));
        crcB = harvelo::xlsx::crc32Of(crcB, zeros.data(), step);
        crcAB = harvelo::xlsx::crc32Of(crcAB, zeros.data(), step);
        left -= step;
    }
    QCOMPARE(harvelo::xlsx::crc32Combine(crcA, crcB, sizeB), crcAB);
}

// The class is declared in this .cpp file, so the moc output has to be included below for its
// meta-object to be linked.
QTEST_GUILESS_MAIN(TestDeflate)
#include "tst_deflate.moc"
