#include "app/applicationfont.h"
#include "app/mainwindow.h"
#include "app/statustexts.h"
#include "spreadsheet/spreadsheetserver.h"
#include "testfiles.h"
#include "workbookreader.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

Q_DECLARE_METATYPE(harvelo::ErrorKind)

namespace {

struct Window {
    MainWindow window;

    explicit Window(const QString& chosen) {
        window.setFileChooser(
            [chosen](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QLabel* label(const char* name) { return window.findChild<QLabel*>(name); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    bool busy() { return !button("open_file")->isEnabled(); }
};

// Enough rows that writing them takes a while (most of a second).
QByteArray largeSource() {
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes +=
            QByteArray::number(i) + ",Nguyễn Văn Ánh,0123,117918.70,Hà Nội,2026-01-23,x,y,z,w\n";
    return bytes;
}

}  // namespace

class TestWindowConversion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void errorTextsFit_data();
    void errorTextsFit();
    void convertsTheChosenFile();
    void showsAFailure();
    void statusLineLeadsToTheWorkbook_data();
    void statusLineLeadsToTheWorkbook();
    void clockTicksDuringALargeConversion();
    void closingStopsTheConversion();

private:
    QTemporaryDir dir_;
    QTemporaryDir settingsDir_;
};

void TestWindowConversion::initTestCase() {
    // Choosing a file remembers its folder in the user's settings: keep them here instead.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QVERIFY(QSettings().fileName().startsWith(settingsDir_.path()));
    useFormFont();
    spreadsheet::registerServer();
}

void TestWindowConversion::errorTextsFit_data() {
    using harvelo::ErrorKind;
    QTest::addColumn<ErrorKind>("kind");
    for (ErrorKind kind : {ErrorKind::CannotRead, ErrorKind::NotUtf8, ErrorKind::TooLarge,
                           ErrorKind::SpreadsheetFailed, ErrorKind::SaveFailed,
                           ErrorKind::Cancelled, ErrorKind::InvalidArgument})
        QTest::newRow(qPrintable(harvelo::status::failed(kind))) << kind;
}

void TestWindowConversion::errorTextsFit() {
    QFETCH(harvelo::ErrorKind, kind);
    Window w{QString()};
    QLabel* status = w.label("info_2");
    const QString text = harvelo::status::failed(kind);
    QVERIFY2(status->fontMetrics().horizontalAdvance(text) <= status->width(), qPrintable(text));
}

void TestWindowConversion::convertsTheChosenFile() {
    const QString source = writeFixture(dir_.filePath("list.txt"), "mã,tên\n\nA01,117918.70\n");
    Window w(source);
    w.click("open_file");
    QVERIFY(w.button("Convert")->isEnabled());
    w.click("Convert");
    QTRY_VERIFY(!w.busy());
    QCOMPARE(w.label("info_2")->text(), harvelo::status::convertOk());
    QVERIFY(!w.button("Convert")->isEnabled());
    QCOMPARE(currentSourcePath(), dir_.filePath("list.xlsx"));
    const WorkbookContents book = readWorkbook(dir_.filePath("list.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells["A2"].value.toString(), QStringLiteral("mã"));
    QCOMPARE(book.cells["B3"].value.toDouble(), 117918.7);
}

void TestWindowConversion::showsAFailure() {
    const QString source = writeFixture(dir_.filePath("bad.txt"),
                                        "ok\nb\xE1"
                                        "d\n");
    const QString output = writeFixture(dir_.filePath("bad.xlsx"), "earlier");
    Window w(source);
    w.click("open_file");
    w.click("Convert");
    QTRY_VERIFY(!w.busy());
    QLabel* status = w.label("info_2");
    QCOMPARE(status->text(), harvelo::status::failed(harvelo::ErrorKind::NotUtf8));
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
    QVERIFY2(status->toolTip().contains("bad.txt") && status->toolTip().contains("line 2"),
             qPrintable(status->toolTip()));
    QVERIFY(!w.button("Convert")->isEnabled());
    QCOMPARE(readBytes(output), QByteArray("earlier"));
}

void TestWindowConversion::statusLineLeadsToTheWorkbook_data() {
    // What the user clicks, in order.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QByteArray>("text");
    // Whether the status line then names the workbook and a double-click opens its folder.
    QTest::addColumn<bool>("leads");

    const QStringList convert{"open_file", "Convert"};
    QTest::newRow("converted") << convert << QByteArray("a,1\n") << true;
    QTest::newRow("failed") << convert << QByteArray("b\xE1x\n") << false;
    QTest::newRow("chosen, not converted")
        << QStringList{"open_file"} << QByteArray("a,1\n") << false;
    QTest::newRow("chosen again after a conversion")
        << convert + QStringList{"open_file"} << QByteArray("a,1\n") << false;
}

void TestWindowConversion::statusLineLeadsToTheWorkbook() {
    QFETCH(QStringList, clicks);
    QFETCH(QByteArray, text);
    QFETCH(bool, leads);

    // A folder whose URL needs escaping.
    const QString folder =
        dir_.filePath(QString::fromUtf8("kết quả #%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString source = writeFixture(folder + QString::fromUtf8("/bảng.txt"), text);
    const QString workbook = folder + QString::fromUtf8("/bảng.xlsx");
    Window w(source);
    QList<QUrl> opened;
    w.window.setFolderOpener([&](const QUrl& url) { opened << url; });
    for (const QString& name : clicks) {
        w.click(qPrintable(name));
        QTRY_VERIFY(!w.busy());
    }

    QLabel* status = w.label("info_2");
    QTest::mouseDClick(status, Qt::LeftButton);
    if (!leads) {
        QVERIFY2(status->toolTip() != QDir::toNativeSeparators(workbook),
                 qPrintable(status->toolTip()));
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(status->text(), harvelo::status::convertOk());
    QCOMPARE(status->toolTip(), QDir::toNativeSeparators(workbook));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // What a file manager gets: the encoded address, back to the folder that holds the workbook.
    const QUrl sent(opened.first().toString(QUrl::FullyEncoded));
    QVERIFY(sent.isLocalFile());
    QVERIFY(QFileInfo::exists(QDir(sent.toLocalFile()).filePath(QString::fromUtf8("bảng.xlsx"))));
}

#ifdef Q_OS_UNIX
namespace {

// A source that is a named pipe: a conversion of it waits, however fast it
// is otherwise, until the test feeds it. If it is not fed within `patience`
// (a conversion that blocked the window would wait in the window's own
// thread), or when it goes, the pipe is closed empty: the waiting conversion
// then ends instead of hanging the test.
class HeldSource {
public:
    HeldSource(const QString& path, std::chrono::milliseconds patience)
        : path_(QFile::encodeName(path)) {
        if (mkfifo(path_.constData(), 0600) != 0)
            return;
        made_ = true;
        watchdog_ = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, patience, [this] { return fed_ || leaving_; }) || !fed_)
                release();
        });
    }
    ~HeldSource() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            leaving_ = true;
        }
        done_.notify_all();
        if (watchdog_.joinable())
            watchdog_.join();
    }
    bool made() const { return made_; }
    // Writes `text` into the pipe, for the waiting conversion to read.
    bool feed(const QByteArray& text) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fed_ = true;
        }
        done_.notify_all();
        // Opened without waiting: when no conversion reads, feeding fails
        // instead of waiting for a reader; then writes wait as usual.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        QFile pipe;
        return pipe.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
               pipe.write(text) == text.size();
    }

private:
    void release() {
        // Non-blocking: with no conversion waiting there is nobody to release.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool fed_ = false;
    bool leaving_ = false;
    std::thread watchdog_;
};

}  // namespace
#endif

void TestWindowConversion::clockTicksDuringALargeConversion() {
#ifndef Q_OS_UNIX
    QSKIP("the conversion is held with a named pipe");
#else
    const QString source = dir_.filePath("large.txt");
    Window w(source);
    HeldSource held(source, std::chrono::seconds(20));  // released before the window goes
    QVERIFY(held.made());
    w.click("open_file");
    w.click("Convert");
    QVERIFY(w.busy());
    QVERIFY(!w.button("Convert")->isEnabled());
    // The clock shows seconds: three different texts take more than a second.
    QSet<QString> clockTexts;
    const QDeadlineTimer deadline(15000);
    while (w.busy() && clockTexts.size() < 3 && !deadline.hasExpired()) {
        QTest::qWait(50);
        clockTexts << w.label("time")->text();
    }
    QVERIFY2(clockTexts.size() >= 3, "the clock stood still while the conversion ran");
    QVERIFY(w.busy());

    QVERIFY(held.feed(largeSource()));
    QSet<QString> statuses;
    const QDeadlineTimer written(120000);
    while (w.busy() && !written.hasExpired()) {
        QTest::qWait(20);
        statuses << w.label("info_2")->text();
    }
    QVERIFY(statuses.contains("10"));  // the field count shows while rows are written
    QVERIFY(!w.busy());
    QCOMPARE(w.label("info_2")->text(), harvelo::status::convertOk());
#endif
}

void TestWindowConversion::closingStopsTheConversion() {
    const QString source = writeFixture(dir_.filePath("closing.txt"), largeSource());
    const QString output = writeFixture(dir_.filePath("closing.xlsx"), "earlier");
    Window w(source);
    w.click("open_file");
    w.click("Convert");
    QTRY_COMPARE(w.label("info_2")->text(), QStringLiteral("10"));
    QTimer::singleShot(0, [&] { w.click("exits"); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QTRY_VERIFY(!w.busy());
    QCOMPARE(readBytes(output), QByteArray("earlier"));
    QCOMPARE(QDir(dir_.path()).entryList({"closing*"}, QDir::Files | QDir::Hidden),
             QStringList({"closing.txt", "closing.xlsx"}));
}

QTEST_MAIN(TestWindowConversion)
#include "tst_windowconversion.moc"
