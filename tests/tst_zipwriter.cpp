// Our zip container against minizip's, the library the workbook writer used
// to write it with: the same entries written by both must give the same
// bytes (a workbook must not change when its writer does), and what ours
// writes must read back through Python's zipfile and unzip. A write that
// fails names the part it was writing, with the system's reason.
#include "tests/support/convertprocess.h"
#include "tests/support/failingdevice.h"
#include "xlsx/zipwriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtTest>

#include <minizip/zip.h>
#include <zlib.h>

#include <vector>

using namespace harvelo::xlsx;

namespace {

// How an entry goes in: deflated by the writer, or deflated beforehand and
// handed over as it is (as the sheets are), with or without ZIP64 asked for.
enum class Kind { Deflate, Packed, PackedZip64 };

struct Part {
    QByteArray name;
    QByteArray data;
    Kind kind;
};
using Parts = std::vector<Part>;

// A raw deflate stream of `data`, as the sheets arrive at the writer.
QByteArray rawDeflate(const QByteArray& data) {
    z_stream stream = {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray packed(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(int(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? packed : QByteArray();
}

quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// minizip reaches the device through these; `stream` is the QIODevice.
voidpf openDevice(voidpf, const void* device, int) {
    return const_cast<void*>(device);
}

uLong readDevice(voidpf, voidpf stream, void* buffer, uLong size) {
    const qint64 count =
        static_cast<QIODevice*>(stream)->read(static_cast<char*>(buffer), qint64(size));
    return count < 0 ? 0 : uLong(count);
}

uLong writeDevice(voidpf, voidpf stream, const void* buffer, uLong size) {
    const qint64 count =
        static_cast<QIODevice*>(stream)->write(static_cast<const char*>(buffer), qint64(size));
    return count < 0 ? 0 : uLong(count);
}

ZPOS64_T tellDevice(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<QIODevice*>(stream)->pos());
}

long seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* device = static_cast<QIODevice*>(stream);
    qint64 position = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        position += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        position += device->size();
    return device->seek(position) ? 0 : -1;
}

int closeDevice(voidpf, voidpf) {
    return 0;
}

int noDeviceError(voidpf, voidpf) {
    return 0;
}

// The reference: the entries written by minizip as the workbook writer
// called it, dated 1980-01-01, the packed ones closed with their own size
// and CRC. Empty when all went well, else the call that failed.
QString writeWithMinizip(QIODevice* device, const Parts& parts) {
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = openDevice;
    functions.zread_file = readDevice;
    functions.zwrite_file = writeDevice;
    functions.ztell64_file = tellDevice;
    functions.zseek64_file = seekDevice;
    functions.zclose_file = closeDevice;
    functions.zerror_file = noDeviceError;
    zipFile zip = zipOpen2_64(device, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        return QStringLiteral("zipOpen2_64");
    zip_fileinfo info = {};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    for (const Part& part : parts) {
        const bool packed = part.kind != Kind::Deflate;
        const QByteArray data = packed ? rawDeflate(part.data) : part.data;
        if (zipOpenNewFileInZip4_64(zip, part.name.constData(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, packed ? 1 : 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0,
                                    part.kind == Kind::PackedZip64 ? 1 : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK) {
            zipClose(zip, nullptr);
            return QStringLiteral("writing ") + part.name;
        }
        const int closed =
            packed ? zipCloseFileInZipRaw64(zip, quint64(part.data.size()), crcOf(part.data))
                   : zipCloseFileInZip(zip);
        if (closed != ZIP_OK) {
            zipClose(zip, nullptr);
            return QStringLiteral("closing ") + part.name;
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK ? QString() : QStringLiteral("zipClose");
}

// The same entries through our writer, the packed ones handed over in
// uneven pieces. Every call is made, as by a caller that does not look: the
// writer must keep the first failure, write nothing after it, and return it
// from close().
Status writeWithOurs(QIODevice* device, const Parts& parts) {
    ZipWriter zip(device);
    for (const Part& part : parts) {
        if (part.kind == Kind::Deflate) {
            static_cast<void>(zip.addFile(part.name.constData(), part.data.toStdString()));
            continue;
        }
        const QByteArray packed = rawDeflate(part.data);
        static_cast<void>(zip.beginDeflatedFile(part.name.constData(), quint64(packed.size()),
                                                quint64(part.data.size()), crcOf(part.data),
                                                part.kind == Kind::PackedZip64));
        for (int at = 0; at < packed.size(); at += 1000 + at) {
            static_cast<void>(zip.writeDeflated(packed.constData() + at,
                                                size_t(qMin(1000 + at, packed.size() - at))));
        }
        static_cast<void>(zip.endDeflatedFile());
    }
    return zip.close();
}

// Text like a workbook's parts: XML, some of it repeated.
QByteArray xmlText(int rows) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
               "\"><v>" + QByteArray::number(r * 7919 % 100003) + "</v></c></row>";
    }
    return xml + "</sheetData>";
}

// Bytes zlib judges not to be text (the directory's internal attributes
// tell the two apart).
QByteArray binaryData() {
    QByteArray data;
    for (int i = 0; i < 4096; ++i)
        data.append(char(i * 131 % 256));
    return data;
}

Parts smallParts() {
    return {{"[Content_Types].xml", xmlText(3), Kind::Deflate},
            {"_rels/.rels", xmlText(1), Kind::Deflate},
            {"xl/worksheets/sheet1.xml", xmlText(20000), Kind::Packed},
            {"xl/workbook.xml", xmlText(2), Kind::Deflate}};
}

// Python's zipfile, rather than our own code, reads every entry (checking
// its CRC) and lists its name, size and SHA-256; empty when they are the
// parts'. unzip, where there is one, tests the whole.
QString readBackDiffers(const QString& path, const Parts& parts) {
    static const QString script = QStringLiteral(
        "import hashlib, sys, zipfile\n"
        "book = zipfile.ZipFile(sys.argv[1])\n"
        "for name in book.namelist():\n"
        "    data = book.read(name)\n"
        "    print(name, len(data), hashlib.sha256(data).hexdigest())\n");
    const ProcessRun run = runPython({QStringLiteral("-c"), script, path});
    if (!run.ok())
        return QStringLiteral("zipfile: ") + run.output();
    QString expected;
    for (const Part& part : parts) {
        expected +=
            QStringLiteral("%1 %2 %3\n")
                .arg(QString::fromUtf8(part.name))
                .arg(part.data.size())
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(part.data, QCryptographicHash::Sha256).toHex()));
    }
    if (run.out != expected)
        return QStringLiteral("zipfile read\n%1instead of\n%2").arg(run.out, expected);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return QString();
    const ProcessRun test = runProcess(unzip, {QStringLiteral("-tqq"), path});
    return test.ok() ? QString() : QStringLiteral("unzip -t: ") + test.output();
}

quint32 little32(const QByteArray& data, int at) {
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

}  // namespace

Q_DECLARE_METATYPE(Parts)

class TestZipWriter : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsMinizip_data();
    void sameBytesAsMinizip();
    void failedWriteNamesItsPart_data();
    void failedWriteNamesItsPart();
    void packedSizeIsKept();
    void moreEntriesThanTheEndRecordCounts();
};

void TestZipWriter::sameBytesAsMinizip_data() {
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<qint64>("start");  // where in the file the container starts

    QTest::newRow("a small part") << Parts{{"[Content_Types].xml", xmlText(3), Kind::Deflate}}
                                  << qint64(0);
    QTest::newRow("an empty part")
        << Parts{{"xl/empty.xml", QByteArray(), Kind::Deflate}} << qint64(0);
    QTest::newRow("a part that is not text")
        << Parts{{"xl/media/image1.bin", binaryData(), Kind::Deflate}} << qint64(0);
    // Larger than minizip's 64 KiB buffer, packed or not.
    QTest::newRow("a large part") << Parts{{"xl/styles.xml", xmlText(20000), Kind::Deflate}}
                                  << qint64(0);
    QTest::newRow("a packed part")
        << Parts{{"xl/worksheets/sheet1.xml", xmlText(20000), Kind::Packed}} << qint64(0);
    QTest::newRow("an empty packed part")
        << Parts{{"xl/worksheets/sheet1.xml", QByteArray(), Kind::Packed}} << qint64(0);
    QTest::newRow("several parts") << smallParts() << qint64(0);
    QTest::newRow("ZIP64") << Parts{{"_rels/.rels", xmlText(1), Kind::Deflate},
                                    {"xl/worksheets/sheet1.xml", xmlText(20000), Kind::PackedZip64},
                                    {"xl/worksheets/sheet2.xml", QByteArray(), Kind::PackedZip64},
                                    {"xl/workbook.xml", xmlText(2), Kind::Deflate}}
                           << qint64(0);
    // Every entry's offset and the directory's past 4 GiB need ZIP64 fields
    // (the file is sparse: nothing is written before the start).
    QTest::newRow("past 4 GiB") << smallParts() << (qint64(5) << 30);
}

void TestZipWriter::sameBytesAsMinizip() {
    QFETCH(Parts, parts);
    QFETCH(qint64, start);
    QTemporaryFile theirs;
    QTemporaryFile ours;
    QVERIFY(theirs.open() && ours.open());
    QVERIFY(theirs.seek(start) && ours.seek(start));
    const QString failed = writeWithMinizip(&theirs, parts);
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("minizip failed: ") + failed));
    const Status status = writeWithOurs(&ours, parts);
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QVERIFY(theirs.seek(start) && ours.seek(start));
    const QByteArray expected = theirs.readAll();
    const QByteArray written = ours.readAll();
    QVERIFY(expected.startsWith("PK\x03\x04"));
    if (written != expected) {
        int at = 0;
        while (at < qMin(written.size(), expected.size()) && written[at] == expected[at])
            ++at;
        QFAIL(qPrintable(QStringLiteral("%1 bytes, minizip's %2; the first difference at %3: "
                                        "%4 instead of %5")
                             .arg(written.size())
                             .arg(expected.size())
                             .arg(at)
                             .arg(QString::fromLatin1(written.mid(at, 16).toHex(' ')),
                                  QString::fromLatin1(expected.mid(at, 16).toHex(' ')))));
    }
    ours.close();
    const QString unread = readBackDiffers(ours.fileName(), parts);
    QVERIFY2(unread.isEmpty(), qPrintable(unread));
}

// Where a full disk stops the container, and the part the failure names, as
// it did when minizip wrote it: an entry's head and a part's data by the
// entry's name, the sheet's data as "the sheet", the end as "the zip
// directory". Nothing is written after the failure.
void TestZipWriter::failedWriteNamesItsPart_data() {
    QTest::addColumn<int>("piece");  // 0-3: the entries' heads, 4: the directory, 5: the end record
    QTest::addColumn<int>("offset");  // the bytes after that piece's start that fit
    QTest::addColumn<QString>("part");

    QTest::newRow("the first head") << 0 << 0 << QStringLiteral("[Content_Types].xml");
    QTest::newRow("inside a head") << 1 << 12 << QStringLiteral("_rels/.rels");
    QTest::newRow("a part's data") << 1 << 45 << QStringLiteral("_rels/.rels");
    QTest::newRow("the sheet's head") << 2 << 29 << QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("the sheet's data") << 2 << 100 << QStringLiteral("the sheet");
    QTest::newRow("a part after the sheet") << 3 << 0 << QStringLiteral("xl/workbook.xml");
    QTest::newRow("the directory") << 4 << 50 << QStringLiteral("the zip directory");
    QTest::newRow("the end record") << 5 << 10 << QStringLiteral("the zip directory");
}

void TestZipWriter::failedWriteNamesItsPart() {
    QFETCH(int, piece);
    QFETCH(int, offset);
    QFETCH(QString, part);
    QBuffer whole;
    QVERIFY(whole.open(QIODevice::ReadWrite));
    QVERIFY(writeWithOurs(&whole, smallParts()).ok());
    // The end record gives the directory's size and offset, each directory
    // record the offset of its entry's head (these have no extra fields).
    const QByteArray zip = whole.data();
    const int endRecord = zip.size() - 22;
    std::vector<int> starts;
    const int directory = int(little32(zip, endRecord + 16));
    for (int at = directory; at < endRecord; at += 46 + int(little32(zip, at + 28) & 0xFFFF))
        starts.push_back(int(little32(zip, at + 42)));
    QCOMPARE(starts.size(), smallParts().size());
    starts.push_back(directory);
    starts.push_back(endRecord);
    const qint64 room = starts[size_t(piece)] + offset;

    FailingDevice device(FailingDevice::Mode::Size, room);
    const Status status = writeWithOurs(&device, smallParts());
    QVERIFY2(!status.ok(), "a full disk was reported as written");
    QCOMPARE(status.code(), ErrorKind::DiskFull);
    QCOMPARE(status.message(),
             QStringLiteral("cannot write %1: No space left on device").arg(part));
    QCOMPARE(device.size(), room);
    QCOMPARE(device.failures(), 1);
}

// The sheet's data must come to the size its head gave, not a byte more or
// less, or the container would lie about it.
void TestZipWriter::packedSizeIsKept() {
    const QByteArray packed = rawDeflate(xmlText(100));
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    {
        ZipWriter zip(&buffer);
        QVERIFY(zip.beginDeflatedFile("s", quint64(packed.size()), 1, 0).ok());
        QVERIFY(zip.writeDeflated(packed.constData(), size_t(packed.size() - 1)).ok());
        const Status status = zip.endDeflatedFile();
        QCOMPARE(status.message(),
                 QStringLiteral("cannot write the sheet: 1 of its packed bytes never came"));
        QCOMPARE(zip.close().message(), status.message());
    }
    {
        ZipWriter zip(&buffer);
        QVERIFY(zip.beginDeflatedFile("s", quint64(packed.size()), 1, 0).ok());
        const Status status = zip.writeDeflated(packed.constData(), size_t(packed.size()) + 1);
        QCOMPARE(status.message(),
                 QStringLiteral("cannot write the sheet: 1 packed bytes more than it was said "
                                "to have"));
    }
}

// Past 0xFFFF entries the end record's count says 0xFFFF and the ZIP64 end
// record has the count. (Here alone minizip 1.1 differs: it writes no ZIP64
// record, and unzip refuses what it wrote.)
void TestZipWriter::moreEntriesThanTheEndRecordCounts() {
    Parts parts;
    for (int i = 0; i <= 0xFFFF; ++i)
        parts.push_back({"e" + QByteArray::number(i), QByteArray(), Kind::Deflate});
    QTemporaryFile file;
    QVERIFY(file.open());
    const Status status = writeWithOurs(&file, parts);
    QVERIFY2(status.ok(), qPrintable(status.message()));
    file.close();
    const QString unread = readBackDiffers(file.fileName(), parts);
    QVERIFY2(unread.isEmpty(), qPrintable(unread));
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
