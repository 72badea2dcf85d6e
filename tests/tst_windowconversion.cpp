#include "app/applicationfont.h"
#include "app/conversionrunner.h"
#include "app/mainwindow.h"
#include "app/statustexts.h"
#include "automation/serverregistry.h"
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/buttonlook.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

using namespace harvelo;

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

// Numbered rows of ten fields; 300,000 of them take seconds to write.
QByteArray numberedRows(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes +=
            QByteArray::number(i) + ",Nguyễn Văn Ánh,0123,117918.70,Hà Nội,2026-01-23,x,y,z,w\n";
    return bytes;
}

QByteArray largeSource() {
    return numberedRows(300000);
}

// The real spreadsheet server with a short pause every few thousand requests:
// writing 300,000 rows takes several seconds on any machine, so a window that
// stood still while they are written shows a long gap in its clock.
class PacedObject : public harvelo::automation::Dispatch {
public:
    PacedObject(harvelo::automation::DispatchPtr real, std::shared_ptr<int> requests)
        : Dispatch(real->memberTypeKey()), real_(std::move(real)), requests_(std::move(requests)) {}

    QString typeName() const override { return real_->typeName(); }
    harvelo::automation::MemberId memberId(QStringView name) override {
        return real_->memberId(name);
    }
    harvelo::automation::Reply invoke(harvelo::automation::MemberId member,
                                      const harvelo::automation::Request& request) override {
        if (++*requests_ % 2000 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        harvelo::automation::Reply reply = real_->invoke(member, request);
        if (reply.object)
            reply.object = std::make_shared<PacedObject>(std::move(reply.object), requests_);
        return reply;
    }

private:
    harvelo::automation::DispatchPtr real_;
    std::shared_ptr<int> requests_;  // of the whole application, on its one thread
};

void registerPacedServer() {
    harvelo::automation::ServerRegistry::add(
        harvelo::spreadsheetProgId(),
        [](const harvelo::automation::ServerOptions& options, QString*) -> automation::DispatchPtr {
            return std::make_shared<PacedObject>(
                harvelo::spreadsheet::newApplication(options.workingFolder),
                std::make_shared<int>(0));
        });
}

// How runUntil ends when nobody else ends the event loop first.
constexpr int kDone = 100;
constexpr int kGaveUp = 101;

// Runs the application's event loop, as the program does, until `done`
// holds (kDone) or `patience` runs out (kGaveUp), calling `each` every 20 ms.
// Whatever else ends the loop gives its own code: the window's "X" gives 0.
int runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience,
             const std::function<void()>& each = {}) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (each)
            each();
        if (done())
            QCoreApplication::exit(kDone);
    });
    poll.start(20);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(kGaveUp); });
    giveUp.start(patience);
    return QCoreApplication::exec();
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
    void showsRunningOutOfMemory_data();
    void showsRunningOutOfMemory();
    void saysWhetherTheWorkbookExists_data();
    void saysWhetherTheWorkbookExists();
    void convertsEveryDroppedFile();
    void manyDroppedFilesToldInALine();
    void statusLineLeadsToTheWorkbook_data();
    void statusLineLeadsToTheWorkbook();
    void clockTicksThroughALargeConversion();
    void keysAfterConvert_data();
    void keysAfterConvert();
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
    registerPacedServer();
    // A pipe whose conversion stopped reading fails the feeding, not the test program.
    std::signal(SIGPIPE, SIG_IGN);
}

void TestWindowConversion::errorTextsFit_data() {
    using harvelo::ErrorKind;
    QTest::addColumn<ErrorKind>("kind");
    for (ErrorKind kind : {ErrorKind::SourceUnreadable, ErrorKind::NotUtf8,
                           ErrorKind::TooBigForSheet, ErrorKind::Internal, ErrorKind::CannotWrite,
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

void TestWindowConversion::saysWhetherTheWorkbookExists_data() {
    QTest::addColumn<bool>("earlier");  // a workbook is there before the conversion
    QTest::newRow("a new workbook") << false;
    QTest::newRow("an earlier workbook") << true;
}

// Before it writes, the status line says whether a workbook is there: every
// text the runner gives it, in order.
void TestWindowConversion::saysWhetherTheWorkbookExists() {
    QFETCH(bool, earlier);
    QTemporaryDir dir;
    const QString source = writeFixture(dir.filePath("list.txt"), "a,1\nb,2\n");
    if (earlier)
        QVERIFY(writeBytes(dir.filePath("list.xlsx"), emptyZipPackage()));
    Window w(source);
    auto* runner = w.window.findChild<ConversionRunner*>();
    QVERIFY(runner != nullptr);
    QSignalSpy shown(runner, &ConversionRunner::status);
    w.click("open_file");
    w.click("Convert");
    QTRY_VERIFY(!w.busy());
    QStringList texts;
    for (const QList<QVariant>& arguments : qAsConst(shown))
        texts << arguments.value(0).toString();
    const QString existence =
        earlier ? harvelo::status::outputExists() : harvelo::status::outputAbsent();
    QCOMPARE(texts.value(0), existence);
    QVERIFY2(!texts.contains(earlier ? harvelo::status::outputAbsent()
                                     : harvelo::status::outputExists()),
             qPrintable(texts.join(" | ")));
    QCOMPARE(texts.last(), harvelo::status::convertOk());
    QCOMPARE(w.label("info_2")->text(), harvelo::status::convertOk());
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

void TestWindowConversion::showsRunningOutOfMemory_data() {
    QTest::addColumn<QByteArray>("fault");  // HARVELO_TEST_FAULT
    QTest::newRow("the worker's first allocation") << QByteArray("memory:window");
    QTest::newRow("no room to start the worker") << QByteArray("start:window");
    QTest::newRow("a sheet worker's first allocation") << QByteArray("memory:sheet");
}

// Memory that runs out on any of the window's threads, or a thread it cannot
// start, is a failure on the status line like the others: the window goes
// on, and the earlier workbook is untouched.
void TestWindowConversion::showsRunningOutOfMemory() {
    QFETCH(QByteArray, fault);
    // More rows than one batch, which the converting thread would write itself.
    QByteArray lines;
    for (int i = 0; i < 1000; ++i)
        lines += "a,1\n";
    const QString source = writeFixture(dir_.filePath("list.txt"), lines);
    const QByteArray earlier = emptyZipPackage();
    const QString output = writeFixture(dir_.filePath("list.xlsx"), earlier);
    Window w(source);
    w.click("open_file");
    qputenv("HARVELO_TEST_FAULT", fault);
    w.click("Convert");
    QTRY_VERIFY(!w.busy());
    qunsetenv("HARVELO_TEST_FAULT");
    QLabel* status = w.label("info_2");
    QCOMPARE(status->text(), harvelo::status::failed(harvelo::ErrorKind::SystemOutOfMemory));
    QVERIFY2(status->toolTip().contains("not enough memory is left"),
             qPrintable(status->toolTip()));
    QCOMPARE(readBytes(output), earlier);
    // The window is still there for the next file.
    w.click("open_file");
    w.click("Convert");
    QTRY_VERIFY(!w.busy());
    QCOMPARE(status->text(), harvelo::status::convertOk());
}

// Several files dropped at once: each into its own workbook beside it, one
// after another, whatever became of the one before; a file longer than a
// sheet goes on over a second one. The tooltip then tells them apart.
void TestWindowConversion::convertsEveryDroppedFile() {
    QTemporaryDir dir;
    const QString good = writeFixture(dir.filePath("a.txt"), "mã,tên\nA01,117918.70\n");
    const QString bad = writeFixture(dir.filePath("bad.txt"), "ok\nb\xE1x\n");
    QByteArray lines;
    for (int i = 1; i <= harvelo::kMaxLines + 1; ++i)
        lines += QByteArray::number(i) + '\n';
    const QString tooLong = writeFixture(dir.filePath("long.TXT"), lines);
    const int cut = lines.indexOf(QByteArray("\n") + QByteArray::number(harvelo::kMaxLines + 1));
    const QString firstSheet = writeFixture(dir.filePath("first.expected"), lines.left(cut + 1));
    const QString secondSheet = writeFixture(dir.filePath("second.expected"), lines.mid(cut + 1));

    Window w{QString()};
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad), QUrl::fromLocalFile(tooLong)});
    QWindow* target = w.window.windowHandle();
    const QPoint where = w.label("info_2")->mapTo(&w.window, w.label("info_2")->rect().center());
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(w.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!w.busy(), 120000);

    QLabel* status = w.label("info_2");
    QCOMPARE(status->text(), harvelo::status::failed(harvelo::ErrorKind::NotUtf8));
    const QStringList tip = status->toolTip().split('\n');
    QCOMPARE(tip.size(), 6);
    QCOMPARE(tip.mid(0, 2), QStringList({"2 of 3 converted", "Failed:"}));
    QVERIFY2(tip[2].startsWith(QDir::toNativeSeparators(bad) + ": line 2: "), qPrintable(tip[2]));
    QCOMPARE(tip.mid(3),
             QStringList({"Written:", QDir::toNativeSeparators(dir.filePath("a.xlsx")),
                          QDir::toNativeSeparators(dir.filePath("long.xlsx")) + " (2 sheets)"}));
    QVERIFY(!QFileInfo::exists(dir.filePath("bad.xlsx")));

    const WorkbookContents book = readWorkbook(dir.filePath("a.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells["B3"].value.toDouble(), 117918.7);
    const QString split = dir.filePath("long.xlsx");
    QCOMPARE(readSheetTitles(split), QStringList({"Sheet1", "Sheet2"}));
    QCOMPARE(compareWithOpenpyxl(split, firstSheet, 0), QString());
    QCOMPARE(compareWithOpenpyxl(split, secondSheet, 1), QString());
}

// 60 files dropped, one of them bad: the tooltip starts with the count and
// the failure, is cut to fit the screen, and the status line's context menu
// copies the whole list.
void TestWindowConversion::manyDroppedFilesToldInALine() {
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 1; i <= 60; ++i) {
        const QByteArray text = i == 30 ? QByteArray("ok\nb\xE1x\n") : QByteArray("a,b\n");
        urls << QUrl::fromLocalFile(
            writeFixture(dir.filePath(QStringLiteral("f%1.txt").arg(i)), text));
    }
    Window w{QString()};
    QMimeData mime;
    mime.setUrls(urls);
    QWindow* target = w.window.windowHandle();
    QLabel* status = w.label("info_2");
    const QPoint where = status->mapTo(&w.window, status->rect().center());
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(!w.busy(), 120000);

    QCOMPARE(status->text(), harvelo::status::failed(harvelo::ErrorKind::NotUtf8));
    const QStringList tip = status->toolTip().split('\n');
    QCOMPARE(tip.mid(0, 2), QStringList({"59 of 60 converted", "Failed:"}));
    QVERIFY2(tip[2].startsWith(QDir::toNativeSeparators(dir.filePath("f30.txt")) + ": "),
             qPrintable(tip[2]));
    QVERIFY2(tip.last().startsWith(QString::fromUtf8("… and ")), qPrintable(tip.last()));

    // Shown, the tooltip fits the screen (offscreen: 800 × 600).
    const QPoint centre = status->rect().center();
    QHelpEvent hover(QEvent::ToolTip, centre, status->mapToGlobal(centre));
    QCoreApplication::sendEvent(status, &hover);
    QWidget* shown = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                shown = widget;
        return shown != nullptr;
    }());
    const QRect screen = status->screen()->availableGeometry();
    QVERIFY2(shown->height() <= screen.height(),
             qPrintable(QStringLiteral("%1 px high on a screen of %2")
                            .arg(shown->height())
                            .arg(screen.height())));
    QToolTip::hideText();

    // The whole list, from the status line's context menu.
    QAction* copy = nullptr;
    for (QAction* action : status->actions())
        if (action->isVisible() && action->text() == QLatin1String("Copy the full list"))
            copy = action;
    QVERIFY(copy != nullptr);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    const QStringList list = QGuiApplication::clipboard()->text().split('\n');
    QCOMPARE(list.size(), 1 + 2 + 60);
    QCOMPARE(list.mid(0, 2), tip.mid(0, 2));
    QCOMPARE(list.last(), QDir::toNativeSeparators(dir.filePath("f60.xlsx")));
}

void TestWindowConversion::statusLineLeadsToTheWorkbook_data() {
    // What the user clicks, in order.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QByteArray>("text");
    // Whether the status line then names the workbook and a double-click opens its folder.
    QTest::addColumn<bool>("leads");
    // Whether Convert is off with a tooltip that asks for a file.
    QTest::addColumn<bool>("asksForFile");
    // How the folder is asked for: "double-click", or from the keyboard on
    // the status line (clicked, so that it has the focus, or not), "menu
    // key" or "Shift+F10", then the menu's first entry.
    QTest::addColumn<QString>("how");

    const QStringList convert{"open_file", "Convert"};
    const QStringList onStatus = convert + QStringList{"info_2"};
    const QByteArray good("a,1\n");
    // clang-format off
    QTest::newRow("converted") << convert << good << true << true << "double-click";
    QTest::newRow("failed") << convert << QByteArray("b\xE1x\n") << false << true
                            << "double-click";
    QTest::newRow("chosen, not converted")
        << QStringList{"open_file"} << good << false << false << "double-click";
    QTest::newRow("chosen again after a conversion")
        << convert + QStringList{"open_file"} << good << false << false << "double-click";
    QTest::newRow("converted, menu key") << onStatus << good << true << true << "menu key";
    QTest::newRow("converted, Shift+F10") << onStatus << good << true << true << "Shift+F10";
    QTest::newRow("converted, menu key from a button") << convert << good << true << true
                                                       << "menu key";
    QTest::newRow("failed, menu key") << onStatus << QByteArray("b\xE1x\n") << false << true
                                      << "menu key";
    QTest::newRow("chosen again, Shift+F10") << convert + QStringList{"open_file", "info_2"}
                                             << good << false << false << "Shift+F10";
    // clang-format on
}

void TestWindowConversion::statusLineLeadsToTheWorkbook() {
    QFETCH(QStringList, clicks);
    QFETCH(QByteArray, text);
    QFETCH(bool, leads);
    QFETCH(bool, asksForFile);
    QFETCH(QString, how);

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
        if (name == QLatin1String("info_2"))
            QTest::mouseClick(w.label("info_2"), Qt::LeftButton);
        else
            w.click(qPrintable(name));
        QTRY_VERIFY(!w.busy());
    }

    QPushButton* convertButton = w.button("Convert");
    QCOMPARE(convertButton->isEnabled(), !asksForFile);
    if (asksForFile) {
        QVERIFY2(convertButton->toolTip().contains(w.button("open_file")->text()),
                 qPrintable(convertButton->toolTip()));
    } else {
        QCOMPARE(convertButton->toolTip(), QString());
    }

    QLabel* status = w.label("info_2");
    if (how == QLatin1String("double-click")) {
        QTest::mouseDClick(status, Qt::LeftButton);
    } else {
        // The menu opens where the key was pressed; its first entry is taken
        // from the keyboard too.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QCOMPARE(focused == status, clicks.last() == QLatin1String("info_2"));
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions())
                if (action->isVisible())
                    entries << action->text();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            if (menu->isVisible())
                menu->close();
        });
        if (how == QLatin1String("menu key"))
            QTest::keyClick(focused, Qt::Key_Menu);
        else
            QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(entries, QStringList{"Open the folder"});
    }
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

namespace {

// A source that is a named pipe: a conversion of it waits, however fast it
// is otherwise, until the test feeds it. If it is not fed within `patience`
// (a conversion that blocked the window would wait in the window's own
// thread), or when it goes, the pipe is closed: the waiting conversion then
// ends instead of hanging the test.
class HeldSource {
public:
    HeldSource(const QString& path, std::chrono::milliseconds patience)
        : path_(QFile::encodeName(path)), patience_(patience) {
        if (mkfifo(path_.constData(), 0600) != 0)
            return;
        made_ = true;
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait_for(lock, patience_, [this] { return fed_ || leaving_; });
            if (fed_)
                return;
            lock.unlock();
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
        if (feeder_.joinable())
            feeder_.join();
    }
    bool made() const { return made_; }

    // Writes `text` into the pipe on a thread of its own, in `chunks` pieces
    // of whole lines `pause` apart, while the window goes on. It waits up to
    // the patience for the conversion to open the pipe.
    void feed(const QByteArray& text, int chunks = 1,
              std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fed_ = true;
        }
        done_.notify_all();
        feeder_ =
            std::thread([this, text, chunks, pause] { fedWhole_ = write(text, chunks, pause); });
    }
    // Waits for the feeding to end; true when all of the text went in.
    bool fedWhole() {
        if (feeder_.joinable())
            feeder_.join();
        return fedWhole_;
    }

private:
    bool write(const QByteArray& text, int chunks, std::chrono::milliseconds pause) {
        const int fd = openForWriting(patience_);
        if (fd < 0)
            return false;
        QFile pipe;
        if (!pipe.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        int start = 0;
        for (int chunk = 1; chunk <= chunks; ++chunk) {
            int end = text.size();
            if (chunk < chunks)
                end = text.indexOf('\n', qMax(start, text.size() * chunk / chunks)) + 1;
            if (end <= start)  // no line break left: the rest in one piece
                end = text.size();
            if (pipe.write(text.constData() + start, end - start) != end - start || !pipe.flush())
                return false;
            start = end;
            if (start == text.size())
                break;
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_.wait_for(lock, pause, [this] { return leaving_; }))
                return false;
        }
        return true;
    }

    // The write end, once the conversion has opened the read end: opened
    // without waiting, which fails until a reader is there, then made to wait
    // on writes as usual. -1 when no reader comes `within` that time.
    int openForWriting(std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
                    return fd;
                ::close(fd);
                return -1;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Ends the conversion's wait with an empty source. A conversion that has
    // not opened the pipe yet gets a moment to do so.
    void release() {
        const int fd = openForWriting(std::chrono::seconds(2));
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray path_;
    std::chrono::milliseconds patience_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool fed_ = false;
    bool leaving_ = false;
    std::thread watchdog_;
    std::thread feeder_;
    std::atomic<bool> fedWhole_{false};
};

}  // namespace

void TestWindowConversion::clockTicksThroughALargeConversion() {
    const QString source = dir_.filePath("large.txt");
    Window w(source);
    HeldSource held(source, std::chrono::seconds(20));  // released before the window goes
    QVERIFY(held.made());
    w.click("open_file");
    const ButtonLook idle = lookOf(w.button("open_file"));
    w.click("Convert");
    QVERIFY(w.busy());
    QVERIFY(!w.button("Convert")->isEnabled());
    const double changed = changedTextShare(idle, lookOf(w.button("open_file")));
    QVERIFY2(changed >= 0.5, qPrintable(QStringLiteral("Open File text looks the same while "
                                                       "converting: %1 % of its text differs")
                                            .arg(100 * changed, 0, 'f', 1)));

    // The rows arrive over about four seconds and take seconds more to
    // write; the clock is watched all the while.
    held.feed(largeSource(), 8, std::chrono::milliseconds(500));
    QLabel* clock = w.label("time");
    QString shown = clock->text();
    QElapsedTimer sinceChange;
    sinceChange.start();
    qint64 longestGap = 0;
    int changes = 0;
    QSet<QString> statuses;
    // How far it has got, from the status line's tooltip: "N of M lines".
    const QRegularExpression howFar(QStringLiteral("^(\\S+) of (\\S+) lines$"));
    const auto number = [](QString digits) {
        return digits.remove(QRegularExpression("\\D")).toInt();
    };
    QList<QPair<int, int>> progress;
    const int ended =
        runUntil([&] { return !w.busy(); }, std::chrono::minutes(2),
                 [&] {
                     statuses << w.label("info_2")->text();
                     const QRegularExpressionMatch m = howFar.match(w.label("info_2")->toolTip());
                     if (m.hasMatch() &&
                         (progress.isEmpty() || progress.last().first != number(m.captured(1))))
                         progress << qMakePair(number(m.captured(1)), number(m.captured(2)));
                     if (clock->text() != shown) {
                         shown = clock->text();
                         longestGap = qMax(longestGap, sinceChange.restart());
                         ++changes;
                     }
                 });
    longestGap = qMax(longestGap, sinceChange.elapsed());
    QCOMPARE(ended, kDone);
    QVERIFY(held.fedWhole());
    // The clock shows seconds and ticks every 0.3 s: its text changes about
    // once a second. A window that stood still would show a gap of seconds.
    QVERIFY2(longestGap <= 2500, qPrintable(QStringLiteral("the clock stood still for %1 ms "
                                                           "(%2 changes)")
                                                .arg(longestGap)
                                                .arg(changes)));
    QVERIFY(statuses.contains("10"));  // the field count shows while rows are written
    QCOMPARE(w.label("info_2")->text(), harvelo::status::convertOk());
    // The texts of the status line stay its own; how far it has got is told
    // in its tooltip, lines written of all, growing.
    const QSet<QString> own{harvelo::status::loaded(), harvelo::status::outputAbsent(),
                            harvelo::status::outputExists(), QStringLiteral("10"),
                            harvelo::status::convertOk()};
    QVERIFY2(QSet<QString>(statuses).subtract(own).isEmpty(),
             qPrintable(QStringList(statuses.values()).join('|')));
    QVERIFY2(!progress.isEmpty(), "no progress in the tooltip");
    for (int i = 0; i < progress.size(); ++i) {
        QCOMPARE(progress[i].second, 300000);
        QVERIFY(progress[i].first > 0 && progress[i].first <= 300000);
        if (i > 0)
            QVERIFY2(progress[i].first > progress[i - 1].first,
                     qPrintable(QStringLiteral("%1 after %2")
                                    .arg(progress[i].first)
                                    .arg(progress[i - 1].first)));
    }
    // Done, the tooltip says where the workbook went.
    QVERIFY2(!howFar.match(w.label("info_2")->toolTip()).hasMatch(),
             qPrintable(w.label("info_2")->toolTip()));
}

void TestWindowConversion::keysAfterConvert_data() {
    QTest::addColumn<int>("key");
    // Pressed while the conversion waits for its source, or once it has ended.
    QTest::addColumn<bool>("whileConverting");

    for (const bool whileConverting : {true, false}) {
        const char* when = whileConverting ? "while converting" : "after converting";
        QTest::addRow("Space %s", when) << int(Qt::Key_Space) << whileConverting;
        QTest::addRow("Return %s", when) << int(Qt::Key_Return) << whileConverting;
        QTest::addRow("Enter %s", when) << int(Qt::Key_Enter) << whileConverting;
    }
}

void TestWindowConversion::keysAfterConvert() {
    QFETCH(int, key);
    QFETCH(bool, whileConverting);

    const QString source =
        dir_.filePath(QStringLiteral("keys %1.txt").arg(QTest::currentDataTag()));
    const QString workbook = QString(source).replace(".txt", ".xlsx");
    Window w(source);
    HeldSource held(source, std::chrono::seconds(20));
    QVERIFY(held.made());
    w.window.activateWindow();  // as a window manager does for a new window
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.click("open_file");
    w.click("Convert");
    QVERIFY(w.busy());

    // Through the window, to whichever widget has the keyboard focus. Pressed
    // within the event loop, where a click on "X" would end it.
    const auto press = [&] { QTest::keyClick(w.window.windowHandle(), Qt::Key(key)); };
    const QByteArray rows = numberedRows(1000);
    if (whileConverting) {
        QTimer::singleShot(0, &w.window, [&] {
            press();
            held.feed(rows);
        });
    } else {
        held.feed(rows);
    }
    QCOMPARE(runUntil([&] { return !w.busy(); }, std::chrono::seconds(60)), kDone);
    QCOMPARE(w.label("info_2")->text(), harvelo::status::convertOk());
    if (!whileConverting) {
        QTimer::singleShot(0, &w.window, press);
        QCOMPARE(runUntil([] { return true; }, std::chrono::seconds(5)), kDone);
    }

    QVERIFY(held.fedWhole());
    QVERIFY2(!w.window.isMinimized(), "the key minimised the window");
    if (whileConverting) {
        // Written whole, as without the key.
        const WorkbookContents book = readWorkbook(workbook);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.cells["A2"].value.toDouble(), 0.0);
        QCOMPARE(book.cells["A1001"].value.toDouble(), 999.0);
        QCOMPARE(book.cells["J1001"].value.toString(), QStringLiteral("w"));
    }
}

void TestWindowConversion::closingStopsTheConversion() {
    const QString source = writeFixture(dir_.filePath("closing.txt"), largeSource());
    const QString output = writeFixture(dir_.filePath("closing.xlsx"), "earlier");
    Window w(source);
    w.click("open_file");
    w.click("Convert");
    QTRY_COMPARE(w.label("info_2")->text(), QStringLiteral("10"));
    QTimer::singleShot(0, &w.window, [&] { w.click("exits"); });
    QCOMPARE(runUntil([] { return false; }, std::chrono::seconds(5)), 0);
    QTRY_VERIFY(!w.busy());
    QCOMPARE(readBytes(output), QByteArray("earlier"));
    QCOMPARE(QDir(dir_.path()).entryList({"closing*"}, QDir::Files | QDir::Hidden),
             QStringList({"closing.txt", "closing.xlsx"}));
}

QTEST_MAIN(TestWindowConversion)
#include "tst_windowconversion.moc"
