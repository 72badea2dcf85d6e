// A workbook written to a device that fails part way, at every boundary that
// matters: the start and the end of each part of the package, inside the
// sheet's deflated pieces and all through the zip's last bytes (the central
// directory). Every such write must fail with the system's reason, never be
// reported as written; only a device with room for the whole workbook takes
// it, byte for byte as an unlimited one. Runs on every platform (under Wine
// too): it needs nothing but the writer.
#include "tests/support/failingdevice.h"
#include "xlsx/filesystem.h"
#include "xlsx/workbookwriter.h"

#include <QtTest>

#include <set>

using namespace harvelo::xlsx;

namespace {

// Writes rows of numbers and texts: `rows` on the first sheet and, when
// `secondSheet` is given, a few more on a second one.
std::unique_ptr<WorkbookWriter> writtenRows(int rows, bool secondSheet) {
    Status status;
    WriterOptions options;
    options.threads = 2;
    std::unique_ptr<WorkbookWriter> writer = WorkbookWriter::create(options, &status);
    if (!writer)
        return nullptr;
    Row row;
    const auto fill = [&](int count) {
        for (int r = 1; r <= count; ++r) {
            row.reset(r);
            row.setNumber(0, r, 0);
            static_cast<void>(row.setText(1, QStringLiteral("tên %1 của dòng").arg(r * 7919)));
            row.setNumber(2, r + 0.25, 2);
            static_cast<void>(row.setText(3, QString::number(qint64(r) * 104729, 36)));
            row.settle();
            if (!writer->writeRow(row).ok())
                return false;
        }
        return true;
    };
    if (!fill(rows))
        return nullptr;
    if (secondSheet && (!writer->addSheet(QStringLiteral("Trang 2")).ok() || !fill(50)))
        return nullptr;
    return writer;
}

// The offsets where each entry of a zip starts (its local head) and where
// the central directory starts, from the bytes of a complete one.
struct ZipLayout {
    std::vector<qint64> entryStarts;
    qint64 directoryStart = 0;
};

quint32 little32(const QByteArray& data, qint64 at) {
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

ZipLayout layoutOf(const QByteArray& zip) {
    ZipLayout layout;
    // The end record holds the directory's offset; each directory record the
    // offset of its entry's head.
    const qint64 end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    layout.directoryStart = little32(zip, end + 16);
    for (qint64 at = layout.directoryStart; at + 46 <= end && little32(zip, at) == 0x02014b50;) {
        layout.entryStarts.push_back(little32(zip, at + 42));
        const auto field = [&](int offset) {
            return qint64(uchar(zip[int(at + offset)])) | qint64(uchar(zip[int(at + offset + 1)]))
                                                              << 8;
        };
        at += 46 + field(28) + field(30) + field(32);
    }
    return layout;
}

// The byte counts to fail at: around every part's start and end, every
// 4 KiB through the parts (the sheet's pieces), and each of the last 600.
std::vector<qint64> faultPoints(const QByteArray& zip) {
    const ZipLayout layout = layoutOf(zip);
    std::set<qint64> points;
    std::vector<qint64> edges = layout.entryStarts;
    edges.push_back(layout.directoryStart);
    for (const qint64 edge : edges) {
        for (qint64 near = edge - 2; near <= edge + 40; ++near)
            points.insert(near);
    }
    for (qint64 at = 0; at < zip.size(); at += 4096)
        points.insert(at);
    for (qint64 at = zip.size() - 600; at < zip.size(); ++at)
        points.insert(at);
    std::vector<qint64> inRange;
    for (const qint64 point : points) {
        if (point >= 0 && point < zip.size())
            inRange.push_back(point);
    }
    return inRange;
}

// A pending file in memory whose commit fails as a sync or a rename can,
// after every write went through.
class FailingCommit : public PendingFile {
public:
    QFileDevice& device() override { return file_; }
    Status commit() override {
        ++commits_;
        return Status::failure(ErrorKind::DiskFull, QStringLiteral("No space left on device"));
    }
    int commits() const { return commits_; }
    bool open(const QString& folder) {
        file_.setFileName(folder + QStringLiteral("/pending"));
        return file_.open(QIODevice::ReadWrite);
    }

private:
    int commits_ = 0;
    QFile file_;
};

}  // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private slots:
    void failingDevice_data();
    void failingDevice();
    void failingCommit();

private:
    std::map<QString, std::unique_ptr<WorkbookWriter>> writers_;
};

void TestSaveFaults::failingDevice_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("secondSheet");
    QTest::addColumn<bool>("bySize");  // the file cannot grow; otherwise the writes stop
    // 200 rows fit in one deflated piece; 60,000 take several (a piece is
    // 1 MiB of XML), on two worker threads.
    QTest::newRow("one piece, a full disk") << 200 << false << true;
    QTest::newRow("one piece, writes fail") << 200 << false << false;
    QTest::newRow("several pieces, two sheets, a full disk") << 60000 << true << true;
    QTest::newRow("several pieces, two sheets, writes fail") << 60000 << true << false;
}

void TestSaveFaults::failingDevice() {
    QFETCH(int, rows);
    QFETCH(bool, secondSheet);
    QFETCH(bool, bySize);
    // One writer per workbook, kept: a writer writes the same workbook
    // however often it is saved.
    const QString key = QStringLiteral("%1 %2").arg(rows).arg(secondSheet);
    std::unique_ptr<WorkbookWriter>& writer = writers_[key];
    if (!writer)
        writer = writtenRows(rows, secondSheet);
    QVERIFY(writer);
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const FailingDevice::Mode mode =
        bySize ? FailingDevice::Mode::Size : FailingDevice::Mode::Writes;

    FailingDevice roomy(mode, qint64(1) << 40);
    QVERIFY(writer->saveTo(roomy, created).ok());
    const QByteArray whole = roomy.data();
    QVERIFY(whole.startsWith("PK"));
    const std::vector<qint64> points = faultPoints(whole);
    QVERIFY(points.size() > 100);
    qInfo("%zu places to fail in a workbook of %d bytes", points.size(), int(whole.size()));

    for (const qint64 limit : points) {
        FailingDevice device(mode, limit);
        const Status status = writer->saveTo(device, created);
        const QString where =
            QStringLiteral("failing after %1 of %2 bytes").arg(limit).arg(whole.size());
        QVERIFY2(!status.ok(), qPrintable(where + ": reported as written"));
        QVERIFY2(device.failures() > 0, qPrintable(where));
        QVERIFY2(status.code() == ErrorKind::DiskFull, qPrintable(where + ": " + status.message()));
        QVERIFY2(status.reason() == QLatin1String("No space left on device") &&
                     status.message().endsWith(QLatin1String(": No space left on device")),
                 qPrintable(where + ": " + status.message()));
    }
    // Room for the whole workbook, to the byte, is enough.
    FailingDevice exact(mode, bySize ? whole.size() : roomy.written());
    QVERIFY(writer->saveTo(exact, created).ok());
    QVERIFY(exact.data() == whole);
}

// Every byte went through, but the commit (the sync before the rename, or
// the rename) fails: the save fails with it.
void TestSaveFaults::failingCommit() {
    std::unique_ptr<WorkbookWriter> writer = writtenRows(10, false);
    QVERIFY(writer);
    QTemporaryDir dir;
    FailingCommit target;
    QVERIFY(target.open(dir.path()));
    const Status status = writer->saveTo(target, QDateTime::currentDateTimeUtc());
    QCOMPARE(target.commits(), 1);
    QVERIFY2(!status.ok(), "a failed commit was reported as written");
    QCOMPARE(status.code(), ErrorKind::DiskFull);
    QCOMPARE(status.reason(), QStringLiteral("No space left on device"));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
