#include "app/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

const QString kPlaceholderTime = QStringLiteral("08:25:59");
const QRegularExpression kClockText(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));

// A shown window with its widgets found by object name, as a person sees them.
struct Window {
    MainWindow window;

    Window() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    template <typename T = QWidget>
    T* widget(const QString& name) {
        return window.findChild<T*>(name);
    }
    QLabel* status() { return widget<QLabel>(QStringLiteral("info_2")); }
    QPushButton* convert() { return widget<QPushButton>(QStringLiteral("Convert")); }
    void clickOpen() { QTest::mouseClick(widget<QPushButton>("open_file"), Qt::LeftButton); }
};

QString widgetText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    return QString();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void window();
    void widgets_data();
    void widgets();
    void startState();
    void footerFits();

    void slotsInOrder();
    void clockTicks();
    void clockSlotSetsTime();
    void minimiseButton();
    void exitButtonEndsEventLoop();

    void openFile_data();
    void openFile();
    void openFileAsksForText();
};

void TestMainWindow::initTestCase() {
    QVERIFY(currentSourcePath().isEmpty());
}

void TestMainWindow::window() {
    Window w;
    QCOMPARE(w.window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.window.size(), QSize(839, 173));
    QCOMPARE(w.window.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Harvelo 1.5"));
    QVERIFY(w.window.findChild<QMenuBar*>() == nullptr);
    QVERIFY(w.window.findChild<QStatusBar*>() == nullptr);
    QVERIFY(w.window.findChild<QToolBar*>() == nullptr);

    QWidget* central = w.window.centralWidget();
    QVERIFY(central != nullptr);
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    QVERIFY(central->layout() == nullptr);

    // Creation order is the stacking and tab order.
    QStringList order;
    for (QObject* child : central->children()) {
        if (child->isWidgetType()) {
            order << child->objectName();
        }
    }
    QCOMPARE(order, QStringList({"label_2", "info", "exits", "pull_dn", "KQ", "info_2", "time",
                                 "open_file", "Convert"}));
}

void TestMainWindow::widgets_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("family");  // empty: the application's default family
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("text");

    const QString green = "color: rgb(0, 85, 0);";
    const QString orange = "color: rgb(255, 170, 0);";
    // clang-format off
    QTest::newRow("label_2") << "QLabel" << QRect(480, 130, 351, 31) << 14 << 75 << "" << green
                             << QString::fromUtf8("Harvelo — .txt → .xlsx");
    QTest::newRow("info") << "QLabel" << QRect(10, 10, 571, 31) << 18 << 75 << "" << green
                          << QString::fromUtf8("Chuyển đổi Text sang Excel  ---  V1.5");
    QTest::newRow("exits") << "QPushButton" << QRect(780, 10, 51, 41) << 14 << 75 << ""
                           << "color: rgb(255, 0, 0);" << "X";
    QTest::newRow("pull_dn") << "QPushButton" << QRect(720, 10, 51, 41) << 14 << 75 << "" << ""
                             << "-";
    QTest::newRow("KQ") << "QLabel" << QRect(590, 10, 111, 91) << 48 << 75 << ""
                        << "color: rgb(0, 170, 0);\n" << "OK";
    QTest::newRow("info_2") << "QLabel" << QRect(10, 120, 361, 31) << 20 << 50 << "" << orange
                            << QString::fromUtf8("Chưa Load File");
    QTest::newRow("time") << "QLabel" << QRect(720, 70, 111, 31) << 20 << 50 << "" << orange
                          << kPlaceholderTime;
    QTest::newRow("open_file") << "QPushButton" << QRect(10, 60, 211, 51) << 18 << 75
                               << "Consolas" << "color: rgb(255, 85, 0);" << "Open File text";
    QTest::newRow("Convert") << "QPushButton" << QRect(370, 60, 201, 51) << 18 << 75
                             << "Consolas" << "color: rgb(85, 170, 127);"
                             << QString::fromUtf8("Chuyển đổi");
    // clang-format on
}

void TestMainWindow::widgets() {
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(QString, family);
    QFETCH(QString, styleSheet);
    QFETCH(QString, text);

    // Stop the clock so the time label keeps the text the form gave it.
    MainWindow window;
    window.findChild<QTimer*>()->stop();
    QWidget* widget = window.centralWidget()->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget(), window.centralWidget());
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->font().pointSize(), pointSize);
    QCOMPARE(widget->font().weight(), weight);
    // QFont::family() is the requested family, whatever the system substitutes.
    QCOMPARE(widget->font().family(), family.isEmpty() ? QApplication::font().family() : family);
    QCOMPARE(widget->styleSheet(), styleSheet);
    QCOMPARE(widgetText(widget), text);
}

void TestMainWindow::startState() {
    Window w;
    QVERIFY(!w.convert()->isEnabled());
    QCOMPARE(w.status()->text(), QString::fromUtf8("Chưa Load File"));

    auto* kq = w.widget<QLabel>("KQ");
    QCOMPARE(kq->frameShape(), QFrame::Box);
    QCOMPARE(kq->alignment(), Qt::AlignCenter);
    QCOMPARE(w.widget<QLabel>("time")->alignment(), Qt::AlignCenter);
}

void TestMainWindow::footerFits() {
    Window w;
    auto* footer = w.widget<QLabel>("label_2");
    const QFontMetrics metrics(footer->font());
    QVERIFY2(!footer->text().isEmpty(), "the footer has a text");
    QVERIFY2(!footer->text().contains('\n'), "the footer is one line");
    QVERIFY2(
        metrics.horizontalAdvance(footer->text()) <= footer->contentsRect().width(),
        qPrintable(QStringLiteral("%1 px wide").arg(metrics.horizontalAdvance(footer->text()))));
    QVERIFY(metrics.height() <= footer->contentsRect().height());
}

void TestMainWindow::slotsInOrder() {
    const QMetaObject* meta = &MainWindow::staticMetaObject;
    const QByteArrayList expected = {"update", "on_pull_dn_clicked", "on_exits_clicked",
                                     "on_open_file_clicked", "on_Convert_clicked"};
    QCOMPARE(meta->methodCount() - meta->methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.name(), expected[i]);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.parameterCount(), 0);
    }
}

void TestMainWindow::clockTicks() {
    Window w;
    auto* timer = w.window.findChild<QTimer*>();
    QVERIFY(timer != nullptr);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);

    // Only MainWindow::update() writes the label: a timer wired to QWidget's
    // repaint would leave the placeholder in place.
    auto* time = w.widget<QLabel>("time");
    QTRY_VERIFY_WITH_TIMEOUT(time->text() != kPlaceholderTime, 2000);
    QVERIFY2(kClockText.match(time->text()).hasMatch(), qPrintable(time->text()));

    time->setText(QStringLiteral("stale"));
    QTRY_VERIFY_WITH_TIMEOUT(kClockText.match(time->text()).hasMatch(), 2000);
}

void TestMainWindow::clockSlotSetsTime() {
    Window w;
    w.window.findChild<QTimer*>()->stop();
    auto* time = w.widget<QLabel>("time");
    QCOMPARE(time->text(), kPlaceholderTime);

    QVERIFY(QMetaObject::invokeMethod(&w.window, "update"));
    QVERIFY2(kClockText.match(time->text()).hasMatch(), qPrintable(time->text()));
}

void TestMainWindow::minimiseButton() {
    Window w;
    QVERIFY(!(w.window.windowState() & Qt::WindowMinimized));
    QTest::mouseClick(w.widget<QPushButton>("pull_dn"), Qt::LeftButton);
    QTRY_VERIFY(w.window.windowState() & Qt::WindowMinimized);
}

void TestMainWindow::exitButtonEndsEventLoop() {
    Window w;
    auto* exits = w.widget<QPushButton>("exits");
    QTimer::singleShot(0, exits, [exits] { QTest::mouseClick(exits, Qt::LeftButton); });
    // If the click does not end the loop, this ends it with another code.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY2(w.window.isVisible(), "the window stays open until the application ends");
}

void TestMainWindow::openFile_data() {
    // What the chooser answers to successive clicks; an empty answer is a cancel.
    QTest::addColumn<QStringList>("answers");
    // The path that ends up chosen; empty when nothing was ever chosen.
    QTest::addColumn<QString>("expected");

    // Each row ends on a path no earlier row left behind, since the chosen path outlives windows.
    const QString a = QStringLiteral("/data/in/a.txt");
    const QString b = QString::fromUtf8("/data/dữ liệu/bảng 2.txt");
    const QString c = QStringLiteral("/data/in/c.TXT");
    QTest::newRow("chosen") << QStringList{a} << a;
    QTest::newRow("cancelled") << QStringList{QString()} << QString();
    QTest::newRow("cancelled twice") << QStringList{QString(), QString()} << QString();
    QTest::newRow("chosen then cancelled") << QStringList{b, QString()} << b;
    QTest::newRow("cancelled then chosen") << QStringList{QString(), c} << c;
    QTest::newRow("chosen twice") << QStringList{a, b} << b;
}

void TestMainWindow::openFile() {
    QFETCH(QStringList, answers);
    QFETCH(QString, expected);

    const QString before = currentSourcePath();
    Window w;
    int calls = 0;
    w.window.setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        return answers.value(calls++);
    });
    for (int i = 0; i < answers.size(); ++i) {
        w.clickOpen();
    }
    // One call per click: slots wired by name must not also be wired by hand.
    QCOMPARE(calls, answers.size());

    if (expected.isEmpty()) {
        QCOMPARE(currentSourcePath(), before);
        QCOMPARE(w.status()->text(), QString::fromUtf8("Chưa Load File"));
        QVERIFY(!w.convert()->isEnabled());
    } else {
        QCOMPARE(currentSourcePath(), expected);
        QCOMPARE(w.status()->text(), QString::fromUtf8("Đã Load xong file"));
        QVERIFY(w.convert()->isEnabled());
    }
}

void TestMainWindow::openFileAsksForText() {
    Window w;
    QWidget* parent = nullptr;
    QString caption, dir, filter;
    w.window.setFileChooser([&](QWidget* p, const QString& c, const QString& d, const QString& f) {
        parent = p;
        caption = c;
        dir = d;
        filter = f;
        return QString();
    });
    w.clickOpen();
    QCOMPARE(parent, &w.window);
    QCOMPARE(caption, QStringLiteral("Open Text File"));
    QCOMPARE(filter, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(dir, QDir::current().absolutePath());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
