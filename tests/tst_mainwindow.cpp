#include "app/applicationfont.h"
#include "app/batchsummary.h"
#include "app/displayscaling.h"
#include "app/mainwindow.h"
#include "app/screenfit.h"
#include "app/statustexts.h"
#include "app/windowarguments.h"
#include "tests/support/buttonlook.h"
#include "tests/support/screenreader.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "translations/translator.h"

#include <QAccessible>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <cmath>

using namespace harvelo;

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
    void click(const QString& name) {
        QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton);
    }
    void clickOpen() { click(QStringLiteral("open_file")); }
    // The folder the open dialog would start in.
    QString dialogFolder() {
        QString folder;
        window.setFileChooser([&](QWidget*, const QString&, const QString& dir, const QString&) {
            folder = dir;
            return QString();
        });
        clickOpen();
        return folder;
    }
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

// The argument that makes this program the child of scaledLayout().
const char kDescribeScaledWindow[] = "--describe-scaled-window";

// Where a widget draws its text: a label inside its frame, a button inside
// its bevel.
QRect textArea(QWidget* widget) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return widget->contentsRect();
}

// The room a text takes in logical pixels, as laid out at 96 DPI and as
// drawn at the device's pixel size (hinting rounds the two differently).
QSizeF textRoom(const QString& text, const QFont& font, qreal scale) {
    const QFontMetricsF logical(font);
    QFont deviceFont(font);
    deviceFont.setPointSizeF(font.pointSizeF() * scale);
    const QFontMetricsF device(deviceFont);
    return QSizeF(qMax(logical.horizontalAdvance(text), device.horizontalAdvance(text) / scale),
                  qMax(logical.height(), device.height() / scale));
}

// The share (0 to 1) of each side of `frame`'s box (top, left, bottom, right)
// that the window's picture shows, within a device pixel or two of its edge.
QList<double> boxSidesShown(const QImage& window, QFrame* frame) {
    const qreal s = window.devicePixelRatio();
    const QRgb colour = frame->palette().color(frame->foregroundRole()).rgb();
    const QRectF edge(QRectF(frame->geometry()).topLeft() * s, QSizeF(frame->size()) * s);
    const auto shown = [&](bool horizontal, qreal at) {
        const int from = int(horizontal ? edge.left() : edge.top()) + 2;
        const int to = int(horizontal ? edge.right() : edge.bottom()) - 2;
        int seen = 0;
        for (int along = from; along < to; ++along) {
            bool found = false;
            for (int across = int(at) - 2; across <= int(at) + 2 && !found; ++across) {
                const QPoint p = horizontal ? QPoint(along, across) : QPoint(across, along);
                found = window.rect().contains(p) && window.pixel(p) == colour;
            }
            seen += found ? 1 : 0;
        }
        return double(seen) / (to - from);
    };
    return {shown(true, edge.top()), shown(false, edge.left()), shown(true, edge.bottom() - 1),
            shown(false, edge.right() - 1)};
}

// The window as the program starts it (its scaling, its font), described for
// scaledLayout(): the scale, the window's logical size, a line per widget
// with its geometry, the room for its text and the room its text takes, and
// how much of the badge's box shows.
int describeScaledWindow(int argc, char* argv[]) {
    enableDisplayScaling();
    QApplication app(argc, argv);
    useFormFont();
    if (const QString family = qEnvironmentVariable("HARVELO_TEST_FONT"); !family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamily(family);
        QApplication::setFont(font);
    }
    MainWindow window;
    window.findChild<QTimer*>()->stop();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    QTextStream out(stdout);
    out << "scale " << window.devicePixelRatioF() << '\n';
    out << "window " << window.width() << ' ' << window.height() << '\n';
    const QRect free = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    out << "free " << free.width() << ' ' << free.height() << ' ' << (free.contains(frame) ? 1 : 0)
        << '\n';
    for (QObject* child : window.centralWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr)
            continue;
        const QRect g = widget->geometry();
        const QRect area = textArea(widget);
        const QSizeF room =
            textRoom(widgetText(widget), widget->font(), window.devicePixelRatioF());
        out << "widget " << widget->objectName() << ' ' << g.x() << ' ' << g.y() << ' ' << g.width()
            << ' ' << g.height() << ' ' << area.width() << ' ' << area.height() << ' '
            << room.width() << ' ' << room.height() << '\n';
    }
    // Where assistive technology finds each widget, against its pixels on
    // the screen (the test's screen has its corner at 0, 0): its rectangle,
    // and what is at its centre, looked for from the window down.
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
    // On Windows Qt's UI Automation layer turns Qt's pixels into the
    // screen's itself: there the interface gives Qt's.
    const qreal s = kWindows ? 1 : window.devicePixelRatioF();
    for (QWidget* widget : window.centralWidget()->findChildren<QWidget*>()) {
        const QRectF pixels(QPointF(widget->mapToGlobal(QPoint())) * s, QSizeF(widget->size()) * s);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QRect told = face->rect();
        const bool placed = qAbs(told.left() - pixels.left()) <= 1 &&
                            qAbs(told.top() - pixels.top()) <= 1 &&
                            qAbs(told.right() + 1 - pixels.right()) <= 1 &&
                            qAbs(told.bottom() + 1 - pixels.bottom()) <= 1;
        QAccessibleInterface* found = top;
        const QPoint centre = pixels.center().toPoint();
        while (QAccessibleInterface* inner = found->childAt(centre.x(), centre.y()))
            found = inner;
        out << "a11y " << widget->objectName() << ' ' << (placed ? 1 : 0) << ' '
            << (found->object() == widget ? 1 : 0) << ' ' << told.x() << ' ' << told.y() << ' '
            << told.width() << ' ' << told.height() << '\n';
    }
    // The status line with descenders ("g") and Vietnamese marks above: how
    // many rows of device pixels its text inks, as shown and with room to
    // spare below and above (8 more pixels each side, which leave the
    // centred text where it was on the device's pixels at each scaling).
    auto* status = window.findChild<QLabel*>("info_2");
    status->setText(QString::fromUtf8("Đã Load xong file"));
    const auto inkedRows = [status] {
        const QImage line = status->grab().toImage();
        const QRgb plain = line.pixel(line.width() - 1, line.height() / 2);
        int rows = 0;
        for (int y = 0; y < line.height(); ++y) {
            bool inked = false;
            for (int x = 0; x < line.width() && !inked; ++x)
                inked = line.pixel(x, y) != plain;
            rows += inked ? 1 : 0;
        }
        return rows;
    };
    const int shownRows = inkedRows();
    const QRect placedStatus = status->geometry();
    status->setGeometry(placedStatus.adjusted(0, -8, 0, 8));
    const int wholeRows = inkedRows();
    status->setGeometry(placedStatus);
    out << "ink " << shownRows << ' ' << wholeRows << '\n';
    // The open dialog, Qt's own here, as "Open File text" opens it.
    QRect dialog;
    QTimer::singleShot(0, [&] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            dialog = shown->frameGeometry();
            shown->close();
        }
    });
    QTest::mouseClick(window.findChild<QPushButton*>("open_file"), Qt::LeftButton);
    out << "dialog " << dialog.width() << ' ' << dialog.height() << ' '
        << (!dialog.isEmpty() && free.contains(dialog) ? 1 : 0) << '\n';
    // An icon of a 16- and a 32-pixel image, as main() gives the window: the
    // title bar's 16 logical pixels, in the device pixels drawn.
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap image(side, side);
        image.fill(Qt::darkGreen);
        icon.addPixmap(image);
    }
    out << "icon " << icon.pixmap(QSize(16, 16)).width() << '\n';
    const QImage picture = window.grab().toImage();
    out << "box";
    for (const double side : boxSidesShown(picture, window.findChild<QFrame*>("KQ")))
        out << ' ' << side;
    out << '\n';
    return 0;
}

// WCAG 2's relative luminance of an sRGB colour.
double luminance(QRgb rgb) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

// WCAG 2's contrast ratio, from 1 (none) to 21 (black on white).
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The text and background colours of a picture of a text: the background is
// the commonest colour, the text the one that stands out most from it (the
// cores of its strokes; their edges are blends of the two).
QPair<QRgb, QRgb> textAndBackground(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrast(it.key(), background) > contrast(text, background))
            text = it.key();
    return {text, background};
}

QWidget* shownTooltip() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void window();
    void fitOnScreen_data();
    void fitOnScreen();
    void dragBackground_data();
    void dragBackground();
    void widgets_data();
    void widgets();
    void startState();
    void disabledLooksDisabled_data();
    void disabledLooksDisabled();
    void focus_data();
    void focus();
    void footerFits();
    void scaledLayout_data();
    void scaledLayout();
    void tooltipReadable_data();
    void tooltipReadable();
    void accessibleNames_data();
    void accessibleNames();
    void statusLineAnnounced();
    void pressedByAssistiveTechnology();
    void batchSummary_data();
    void batchSummary();

    void slotsInOrder();
    void clockTicks();
    void clockSlotSetsTime();
    void minimiseButton();
    void exitButtonEndsEventLoop();

    void openFile_data();
    void openFile();
    void openFileAsksForText();
    void dropFile_data();
    void dropFile();
    void rememberedFolder_data();
    void rememberedFolder();
    void convertWithoutWindow_data();
    void convertWithoutWindow();

private:
    QTemporaryDir settingsDir;
};

void TestMainWindow::initTestCase() {
    QVERIFY(currentSourcePath().isEmpty());
    // The window keeps the last folder in the user's settings: keep them here
    // instead; on Windows, where they are the registry, under a key of this run.
    QCoreApplication::setOrganizationName(QStringLiteral("Harvelo"));
    if (kWindows) {
        QCoreApplication::setApplicationName(
            QStringLiteral("tst_mainwindow-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY2(QSettings().fileName().endsWith(QCoreApplication::applicationName()),
                 qPrintable(QSettings().fileName()));
        return;
    }
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QVERIFY2(QSettings().fileName().startsWith(settingsDir.path()),
             qPrintable(QSettings().fileName()));
}

void TestMainWindow::cleanupTestCase() {
    QSettings().clear();
}

void TestMainWindow::init() {
    QSettings().clear();
}

void TestMainWindow::window() {
    Window w;
    QCOMPARE(w.window.objectName(), QStringLiteral("MainWindow"));
    // 839 × 173 where the screen has room; the test's screen (800 × 600)
    // has not, and the whole form is shown smaller, within its free area.
    const QRect free = w.window.screen()->availableGeometry();
    QVERIFY2(free.contains(w.window.frameGeometry()), qPrintable(QStringLiteral("%1 × %2 at %3, %4")
                                                                     .arg(w.window.width())
                                                                     .arg(w.window.height())
                                                                     .arg(w.window.x())
                                                                     .arg(w.window.y())));
    const double factor = qMin(1.0, qMin(free.width() / 839.0, free.height() / 173.0));
    QCOMPARE(w.window.size(), QSize(int(839 * factor), int(173 * factor)));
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

void TestMainWindow::fitOnScreen_data() {
    // The window's geometry as the form has it, where the window manager put it.
    QTest::addColumn<QRect>("wanted");
    // The screen's free area, in Qt's (logical) pixels: at 200 % a screen of
    // 1366 × 768 is 683 × 384, less a panel of 24.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    // clang-format off
    QTest::newRow("fits") << QRect(100, 50, 839, 173) << QRect(0, 0, 1366, 728)
                          << QRect(100, 50, 839, 173);
    QTest::newRow("fits exactly") << QRect(0, 0, 839, 173) << QRect(0, 0, 839, 173)
                                  << QRect(0, 0, 839, 173);
    QTest::newRow("off the right edge") << QRect(700, 50, 839, 173) << QRect(0, 0, 1366, 728)
                                        << QRect(527, 50, 839, 173);
    QTest::newRow("under a top panel") << QRect(10, 0, 839, 173) << QRect(0, 30, 1366, 738)
                                       << QRect(10, 30, 839, 173);
    QTest::newRow("off the bottom") << QRect(10, 700, 839, 173) << QRect(0, 0, 1366, 728)
                                    << QRect(10, 555, 839, 173);
    // 683 / 839 of the form, rounded down.
    QTest::newRow("200 % on 1366 × 768") << QRect(0, 0, 839, 173) << QRect(0, 0, 683, 360)
                                         << QRect(0, 0, 683, 140);
    QTest::newRow("200 %, a panel on the left") << QRect(0, 0, 839, 173)
                                                << QRect(24, 0, 659, 384)
                                                << QRect(24, 0, 659, 135);
    QTest::newRow("a second screen to the left") << QRect(-900, 20, 839, 173)
                                                 << QRect(-683, 0, 683, 384)
                                                 << QRect(-683, 20, 683, 140);
    // A short and wide free area: the height decides.
    QTest::newRow("too low") << QRect(0, 0, 839, 173) << QRect(0, 0, 1000, 100)
                             << QRect(0, 0, 484, 100);
    // clang-format on
}

// Where the window goes on a screen too small for it: shrunk as a whole, its
// proportions kept, and moved in, so that "X", "-" and the clock show.
void TestMainWindow::fitOnScreen() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const ScreenFit fit = ::fitOnScreen(wanted, available);
    QCOMPARE(fit.geometry, expected);
    QVERIFY(available.contains(fit.geometry));
    QVERIFY(fit.factor <= 1);
    QVERIFY(qAbs(fit.factor * wanted.width() - expected.width()) < 1);
}

void TestMainWindow::dragBackground_data() {
    // Where the left button goes down: the form's empty background, the
    // title (a label, which passes its presses on) or "Open File text".
    QTest::addColumn<QString>("where");
    QTest::addColumn<QPoint>("dragged");  // how far the pointer moves with the button down
    QTest::addColumn<bool>("moves");
    QTest::newRow("background") << "" << QPoint(40, 25) << true;
    QTest::newRow("background, leftwards") << "" << QPoint(-30, 0) << true;
    QTest::newRow("title") << "info" << QPoint(0, 50) << true;
    // A click that wavers a pixel or two is still a click.
    QTest::newRow("background, a pixel") << "" << QPoint(1, 1) << false;
    QTest::newRow("button") << "open_file" << QPoint(40, 25) << false;
}

// The window has no title bar: dragging its background moves it (by hand
// here: the test's platform has no window manager to hand the move to),
// and a press on a button stays the button's.
void TestMainWindow::dragBackground() {
    QFETCH(QString, where);
    QFETCH(QPoint, dragged);
    QFETCH(bool, moves);
    Window w;
    w.window.move(100, 100);
    QTRY_COMPARE(w.window.pos(), QPoint(100, 100));
    QWidget* central = w.window.centralWidget();
    QWidget* target = where.isEmpty() ? central : w.widget(where);
    // An empty spot: between the buttons, under the title.
    QPoint local = target->rect().center();
    if (where.isEmpty()) {
        const QWidget* convert = w.widget("Convert");
        local = QPoint(convert->x() - 20, convert->geometry().center().y());
        QVERIFY(central->childAt(local) == nullptr);
    }
    int chosen = 0;
    w.window.setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        ++chosen;
        return QString();
    });
    const QPoint start = target->mapToGlobal(local);
    const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, target->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // In steps, as a hand moves it.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, start + dragged * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + dragged, Qt::NoButton);

    QCOMPARE(w.window.pos(), moves ? QPoint(100, 100) + dragged : QPoint(100, 100));
    // The button still clicks (the pointer left it, so this press-and-drag
    // is no click); a press there and a release on it is.
    QCOMPARE(chosen, 0);
    if (where == QLatin1String("open_file")) {
        w.clickOpen();
        QCOMPARE(chosen, 1);
    }
}

void TestMainWindow::widgets_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("family");  // empty: the application's default family
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("text");

    // A label's colours reach the label only, not its tooltip.
    const auto onlyLabel = [](const char* name, const char* colour) {
        return QStringLiteral("QLabel#%1 { %2 }").arg(QLatin1String(name), QLatin1String(colour));
    };
    const char* green = "color: rgb(0, 85, 0);";
    const char* orange = "color: rgb(255, 170, 0);";
    // A button's colours hold while it is enabled; disabled, it is greyed out.
    const auto whileEnabled = [](const char* colour) {
        return QStringLiteral("QPushButton:enabled { %1 }").arg(QLatin1String(colour));
    };
    // clang-format off
    QTest::newRow("label_2") << "QLabel" << QRect(480, 130, 351, 31) << 14 << 75 << ""
                             << onlyLabel("label_2", green)
                             << QString::fromUtf8("Harvelo — .txt → .xlsx");
    QTest::newRow("info") << "QLabel" << QRect(10, 10, 571, 31) << 18 << 75 << ""
                          << onlyLabel("info", green)
                          << QString::fromUtf8("Chuyển đổi Text sang Excel  ---  V1.5");
    QTest::newRow("exits") << "QPushButton" << QRect(780, 10, 51, 41) << 14 << 75 << ""
                           << whileEnabled("color: rgb(255, 0, 0);") << "X";
    QTest::newRow("pull_dn") << "QPushButton" << QRect(720, 10, 51, 41) << 14 << 75 << "" << ""
                             << "-";
    QTest::newRow("KQ") << "QLabel" << QRect(590, 10, 111, 91) << 48 << 75 << ""
                        << onlyLabel("KQ", "color: rgb(0, 170, 0);\n") << "OK";
    QTest::newRow("info_2") << "QLabel" << QRect(10, 120, 361, 31) << 20 << 50 << ""
                            << onlyLabel("info_2", orange) << QString::fromUtf8("Chưa Load File");
    QTest::newRow("time") << "QLabel" << QRect(720, 70, 111, 31) << 20 << 50 << ""
                          << onlyLabel("time", orange) << kPlaceholderTime;
    QTest::newRow("open_file") << "QPushButton" << QRect(10, 60, 211, 51) << 18 << 75
                               << "Consolas" << whileEnabled("color: rgb(255, 85, 0);")
                               << "Open File text";
    QTest::newRow("Convert") << "QPushButton" << QRect(370, 60, 201, 51) << 18 << 75
                             << "Consolas" << whileEnabled("color: rgb(85, 170, 127);")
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
    // Convert's tooltip names the button that chooses a file.
    QVERIFY2(w.convert()->toolTip().contains(QStringLiteral("\"Open File text\"")),
             qPrintable(w.convert()->toolTip()));

    auto* kq = w.widget<QLabel>("KQ");
    QCOMPARE(kq->frameShape(), QFrame::Box);
    QCOMPARE(kq->alignment(), Qt::AlignCenter);
    QCOMPARE(w.widget<QLabel>("time")->alignment(), Qt::AlignCenter);
}

void TestMainWindow::disabledLooksDisabled_data() {
    QTest::addColumn<QColor>("colour");  // of the text while the button is enabled
    QTest::newRow("Convert") << QColor(85, 170, 127);
    QTest::newRow("open_file") << QColor(255, 85, 0);
}

void TestMainWindow::disabledLooksDisabled() {
    QFETCH(QColor, colour);
    Window w;
    auto* button = w.widget<QPushButton>(QTest::currentDataTag());
    button->setEnabled(true);
    const ButtonLook enabled = lookOf(button);
    button->setEnabled(false);
    const ButtonLook disabled = lookOf(button);

    QVERIFY2(textHasColour(enabled, colour), "the enabled button keeps its colour");
    QVERIFY2(!textHasColour(disabled, colour), "the disabled button is drawn in other colours");
    // Most of the text turns grey, not a few pixels at its edges.
    const double changed = changedTextShare(enabled, disabled);
    QVERIFY2(changed >= 0.5,
             qPrintable(
                 QStringLiteral("%1 % of the text's pixels differ").arg(100 * changed, 0, 'f', 1)));
}

void TestMainWindow::focus_data() {
    // What the user does, in order: a button's name clicks it, "Tab",
    // "Return", "Enter" (the keypad's) and "Space" are keys, "end" waits for
    // the conversion to end.
    QTest::addColumn<QStringList>("steps");
    // The widget with the keyboard focus afterwards; empty for none.
    QTest::addColumn<QString>("expected");

    const QStringList chosen{"open_file"};
    const QStringList converting = chosen + QStringList{"Convert"};
    const QStringList converted = converting + QStringList{"end"};
    // clang-format off
    QTest::newRow("shown") << QStringList() << "open_file";
    QTest::newRow("shown, Tab") << QStringList{"Tab"} << "open_file";
    QTest::newRow("file chosen") << chosen << "open_file";
    QTest::newRow("file chosen, Tab") << chosen + QStringList{"Tab"} << "Convert";
    QTest::newRow("file chosen, Tab twice") << chosen + QStringList{"Tab", "Tab"} << "open_file";
    QTest::newRow("Convert clicked") << converting << "";
    QTest::newRow("conversion ended") << converted << "open_file";
    QTest::newRow("conversion ended, Tab") << converted + QStringList{"Tab"} << "open_file";
    QTest::newRow("minimised and back") << chosen + QStringList{"pull_dn", "Tab"} << "Convert";
    // Keys press the focused button: a file chosen turns "Chuyển đổi" on, so
    // Tab reaches it; a conversion started turns both buttons off.
    QTest::newRow("shown, Return, Tab") << QStringList{"Return", "Tab"} << "Convert";
    QTest::newRow("shown, Enter, Tab") << QStringList{"Enter", "Tab"} << "Convert";
    QTest::newRow("shown, Space, Tab") << QStringList{"Space", "Tab"} << "Convert";
    // "converts": the key started the conversion (a short one may already have
    // ended, handing the focus back, by the time it is looked at).
    QTest::newRow("file chosen, Tab, Return") << chosen + QStringList{"Tab", "Return"} << "converts";
    QTest::newRow("file chosen, Tab, Enter") << chosen + QStringList{"Tab", "Enter"} << "converts";
    QTest::newRow("file chosen, Tab, Space") << chosen + QStringList{"Tab", "Space"} << "converts";
    QTest::newRow("converted by Return, ended") << chosen + QStringList{"Tab", "Return", "end"}
                                                << "open_file";
    // clang-format on
}

void TestMainWindow::focus() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString source = writeFixture(dir.filePath("a.txt"), "a,b\n");
    Window w;
    w.window.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return source; });
    w.window.activateWindow();  // as a window manager does for a new window
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const QMap<QString, Qt::Key> keys{{"Tab", Qt::Key_Tab},
                                      {"Return", Qt::Key_Return},
                                      {"Enter", Qt::Key_Enter},
                                      {"Space", Qt::Key_Space}};
    for (const QString& step : steps) {
        if (keys.contains(step)) {
            QTest::keyClick(w.window.windowHandle(), keys[step]);
        } else if (step == QLatin1String("end")) {
            QTRY_VERIFY(!w.window.isConverting() && w.widget("open_file")->isEnabled());
        } else if (step == QLatin1String("pull_dn")) {
            w.click(step);
            QTRY_VERIFY(w.window.isMinimized());
            w.window.showNormal();
            w.window.activateWindow();  // as a window manager does on restoring it
            QVERIFY(QTest::qWaitForWindowActive(&w.window));
        } else {
            w.click(step);
        }
    }
    if (expected == QLatin1String("converts")) {
        // The status line leaves "file loaded" only once a conversion starts.
        QTRY_VERIFY(w.window.isConverting() ||
                    w.widget<QLabel>("info_2")->text() != harvelo::status::loaded());
        return;
    }
    QWidget* focused = w.window.focusWidget();
    QCOMPARE(focused ? focused->objectName() : QString(), expected);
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

void TestMainWindow::scaledLayout_data() {
    QTest::addColumn<double>("scale");
    // What the desktop exports, "NAME=VALUE"; Plasma 5 turns Qt's scaling
    // off for every program while it raises the fonts' DPI.
    QTest::addColumn<QString>("desktop");
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::addRow("%d %%", qRound(scale * 100)) << scale << QString();
    for (const char* veto : {"QT_AUTO_SCREEN_SCALE_FACTOR=0", "QT_ENABLE_HIGHDPI_SCALING=0"})
        QTest::addRow("150 %%, %s", veto) << 1.5 << QString::fromLatin1(veto);
    // An X display (Xvfb) of 1366 × 768 whose screen says 100 DPI and which
    // names no logical DPI (no Xft.dpi): 100 %, not Qt 5's 104 %.
    QTest::newRow("X display of 100 DPI, no Xft.dpi") << 1.0 << QStringLiteral("Xvfb");
    // There too, at full size, a font taller than the form's own, as Wine
    // falls back to one for Windows' dialog font: the status line's
    // descenders must still show.
    QTest::newRow("X display, a taller font")
        << 1.0 << QStringLiteral("Xvfb HARVELO_TEST_FONT=DejaVu Serif");
}

// The scale must be chosen before the QApplication exists, so each runs in a
// child: this program, set up as the window's main() sets it up, at the
// logical DPI of a display at that scale (what Windows' 125 % or Xft.dpi
// gives; QT_FONT_DPI here). Fonts alone grow with the DPI; the texts stay
// whole only if the geometry grows with them.
void TestMainWindow::scaledLayout() {
    QFETCH(double, scale);
    QFETCH(QString, desktop);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(qRound(96 * scale)));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess xserver;
    const auto stopServer = qScopeGuard([&] {
        if (xserver.state() != QProcess::NotRunning) {
            xserver.terminate();
            xserver.waitForFinished(5000);
        }
    });
    if (desktop.startsWith(QLatin1String("Xvfb"))) {
        if (const QString font = desktop.section(' ', 1); !font.isEmpty())
            environment.insert(font.section('=', 0, 0), font.section('=', 1));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (kWindows || xvfb.isEmpty())
            QSKIP("needs Xvfb (scripts/install-deps test)");
        // It writes the number of the display it chose.
        xserver.start(xvfb, {"-displayfd", "1", "-screen", "0", "1366x768x24", "-dpi", "100",
                             "-nolisten", "tcp"});
        QVERIFY(xserver.waitForStarted(10000));
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            xserver.waitForReadyRead(100);
            number += xserver.readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "Xvfb named no display");
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number.trimmed());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_FONT_DPI"));
        environment.remove(QStringLiteral("XAUTHORITY"));
#if defined(__SANITIZE_ADDRESS__)
        // Qt's xcb plugin loads and unloads libraries whose one-time set-up
        // is never freed; unloaded, they have no name to suppress.
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            environment.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
#endif
    } else if (!desktop.isEmpty()) {
        environment.insert(desktop.section('=', 0, 0), desktop.section('=', 1));
    }
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kDescribeScaledWindow)});
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the child did not describe the window within 30 s");
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());

    QMap<QString, QRect> placed;
    bool boxSeen = false;
    bool inkSeen = false;
    bool dialogSeen = false;
    int accessiblePlaces = 0;
    QRect window;
    bool iconSeen = false;
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        // Lines end in "\r\n" on Windows.
        const QStringList f = line.trimmed().split(' ');
        if (f.value(0) == QLatin1String("scale")) {
            QVERIFY2(qAbs(f.value(1).toDouble() - scale) < 0.001, qPrintable(line));
        } else if (f.value(0) == QLatin1String("window")) {
            window = QRect(0, 0, f.value(1).toInt(), f.value(2).toInt());
        } else if (f.value(0) == QLatin1String("free")) {
            // The test's screen is 800 × 600 pixels, at 200 % 400 × 300: the
            // window fits it as a whole, no larger than the form.
            const QSize free(f.value(1).toInt(), f.value(2).toInt());
            QVERIFY2(f.value(3) == QLatin1String("1"), qPrintable(line));
            const double factor = qMin(1.0, qMin(free.width() / 839.0, free.height() / 173.0));
            QCOMPARE(window.size(), QSize(int(839 * factor), int(173 * factor)));
        } else if (f.value(0) == QLatin1String("a11y")) {
            // Where the widget is on the screen, and what is found there.
            QVERIFY2(f.value(2) == QLatin1String("1") && f.value(3) == QLatin1String("1"),
                     qPrintable(line));
            ++accessiblePlaces;
        } else if (f.value(0) == QLatin1String("dialog")) {
            QVERIFY2(f.value(3) == QLatin1String("1"), qPrintable(line));
            dialogSeen = true;
        } else if (f.value(0) == QLatin1String("ink")) {
            // The text whole: its descenders and marks all inked, as with room to spare.
            QVERIFY2(f.value(1).toInt() > 0 && f.value(1).toInt() == f.value(2).toInt(),
                     qPrintable(line));
            inkSeen = true;
        } else if (f.value(0) == QLatin1String("widget")) {
            const QString& name = f.value(1);
            const QRect geometry(f.value(2).toInt(), f.value(3).toInt(), f.value(4).toInt(),
                                 f.value(5).toInt());
            const QSizeF area(f.value(6).toDouble(), f.value(7).toDouble());
            const QSizeF room(f.value(8).toDouble(), f.value(9).toDouble());
            // On Windows offscreen (under Wine) only the Liberation fonts are
            // there, standing in with metrics no form was drawn for: the
            // text's fit is judged where the form's own fonts are.
            const bool standInFonts = QSysInfo::productType() == QLatin1String("windows") ||
                                      desktop.contains(QLatin1String("HARVELO_TEST_FONT="));
            QVERIFY2(
                standInFonts || (room.width() <= area.width() && room.height() <= area.height()),
                qPrintable(QStringLiteral("%1's text takes %2 × %3 of %4 × %5")
                               .arg(name)
                               .arg(room.width())
                               .arg(room.height())
                               .arg(area.width())
                               .arg(area.height())));
            QVERIFY2(window.contains(geometry), qPrintable(name));
            for (auto other = placed.cbegin(); other != placed.cend(); ++other) {
                QVERIFY2(!other.value().intersects(geometry),
                         qPrintable(QStringLiteral("%1 overlaps %2").arg(name, other.key())));
            }
            placed.insert(name, geometry);
        } else if (f.value(0) == QLatin1String("icon")) {
            // Above 100 % the 32-pixel image, not the 16 one blown up.
            QCOMPARE(f.value(1).toInt(), qRound(16 * scale));
            iconSeen = true;
        } else if (f.value(0) == QLatin1String("box")) {
            // The badge's box whole: every side drawn along its length.
            for (int side = 1; side <= 4; ++side)
                QVERIFY2(f.value(side).toDouble() >= 0.95, qPrintable(line));
            boxSeen = true;
        }
    }
    QCOMPARE(placed.size(), 9);
    QVERIFY(boxSeen);
    QVERIFY(inkSeen);
    QVERIFY(dialogSeen);
    QCOMPARE(accessiblePlaces, 9);
    QVERIFY(iconSeen);
}

void TestMainWindow::tooltipReadable_data() {
    QTest::addColumn<QString>("widget");  // whose tooltip is shown
    QTest::newRow("status line, after a conversion") << "info_2";
    QTest::newRow("Convert, before a file is chosen") << "Convert";
}

// The tooltip as a person sees it, from its pixels: its text stands out from
// its background by at least WCAG's 4.5 : 1, in the system's tooltip colours.
void TestMainWindow::tooltipReadable() {
    QFETCH(QString, widget);
    QTemporaryDir dir;
    const QString source = writeFixture(dir.filePath("a.txt"), "a,b\n");
    Window w;
    w.window.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return source; });
    if (widget == QLatin1String("info_2")) {
        // Without a spreadsheet server here, the conversion fails and the
        // tooltip says why.
        w.clickOpen();
        w.click(QStringLiteral("Convert"));
        QTRY_VERIFY(!w.window.isConverting() && !w.status()->toolTip().isEmpty());
    }
    QWidget* target = w.widget(widget);
    const QPoint centre = target->rect().center();
    QHelpEvent hover(QEvent::ToolTip, centre, target->mapToGlobal(centre));
    QCoreApplication::sendEvent(target, &hover);
    QWidget* tip = nullptr;
    QTRY_VERIFY((tip = shownTooltip()) != nullptr);
    const QImage picture = tip->grab(tip->contentsRect()).toImage();
    QToolTip::hideText();

    const QPair<QRgb, QRgb> colours = textAndBackground(picture);
    const QString seen = QStringLiteral("text %1 on %2")
                             .arg(QColor(colours.first).name(), QColor(colours.second).name());
    QVERIFY2(contrast(colours.first, colours.second) >= 4.5,
             qPrintable(QStringLiteral("%1: %2 : 1")
                            .arg(seen)
                            .arg(contrast(colours.first, colours.second), 0, 'f', 2)));
    QCOMPARE(QColor(colours.second), QToolTip::palette().color(QPalette::ToolTipBase));
}

void TestMainWindow::accessibleNames_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("role");  // QAccessible::Role
    QTest::addColumn<QString>("name");

    using A = QAccessible;
    // clang-format off
    const QString vi = QStringLiteral("vi_VN");
    for (const QString& language : {QStringLiteral("en"), vi}) {
        const bool v = language == vi;
        const auto row = [&](const char* widget) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(language), widget) << language << widget;
        };
        // Signs are named in words, in the user's language.
        row("exits") << int(A::Button) << (v ? QString::fromUtf8("Đóng") : "Close");
        row("pull_dn") << int(A::Button) << (v ? QString::fromUtf8("Thu nhỏ") : "Minimise");
        row("KQ") << int(A::StaticText) << (v ? QString::fromUtf8("Huy hiệu") : "Badge");
        row("time") << int(A::Clock) << (v ? QString::fromUtf8("Đồng hồ") : "Clock");
        // A button's face is its name, in every language: what is seen is heard.
        row("open_file") << int(A::Button) << "Open File text";
        row("Convert") << int(A::Button) << QString::fromUtf8("Chuyển đổi");
        // The status line is named by its status.
        row("info_2") << int(A::StatusBar) << QString::fromUtf8("Chưa Load File");
    }
    // clang-format on
}

// What a screen reader hears, through Qt's accessibility interface (which
// AT-SPI and UI Automation read): each widget's role, name and a description
// in the user's language.
void TestMainWindow::accessibleNames() {
    QFETCH(QString, language);
    QFETCH(QString, widget);
    QFETCH(int, role);
    QFETCH(QString, name);

    QTranslator* translator = harvelo::installTranslations(QLocale(language));
    QCOMPARE(translator != nullptr, language != QLatin1String("en"));
    Window w;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    w.window.findChild<QTimer*>()->stop();

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.widget(widget));
    QVERIFY(face != nullptr);
    QCOMPARE(int(face->role()), role);
    QCOMPARE(face->text(QAccessible::Name), name);
    const QString description = face->text(QAccessible::Description);
    QVERIFY2(!description.isEmpty() && description != name, qPrintable(description));
    // The Vietnamese descriptions have its letters; the English ones none.
    const bool vietnamese =
        description.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]")));
    QVERIFY2(vietnamese == (language != QLatin1String("en")), qPrintable(description));
    // Nothing in the window goes unnamed.
    for (QWidget* each : w.window.centralWidget()->findChildren<QWidget*>()) {
        QAccessibleInterface* other = QAccessible::queryAccessibleInterface(each);
        QVERIFY2(!other->text(QAccessible::Name).isEmpty() &&
                     !other->text(QAccessible::Description).isEmpty(),
                 qPrintable(each->objectName()));
    }
    // The readings are read as what they show: the clock as the time (its
    // value, and its text, which a screen reader's review reads), the status
    // line as its status.
    if (role == QAccessible::Clock || role == QAccessible::StatusBar) {
        const QString shown = w.widget<QLabel>(widget)->text();
        QCOMPARE(face->text(QAccessible::Value), shown);
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text != nullptr);
        if (text != nullptr) {
            QCOMPARE(text->text(0, text->characterCount()), shown);
            // Each character has its place, left to right inside the
            // widget: a review of the screen (Orca's flat review) reads a
            // text only so, and otherwise says the name ("Clock").
            const int last = text->characterCount() - 1;
            const QRect first = text->characterRect(0), end = text->characterRect(last);
            QVERIFY2(!first.isEmpty() && !end.isEmpty() && first.right() < end.left() &&
                         face->rect().contains(first) && face->rect().contains(end),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 … %6,%7 in %8,%9 %10x%11")
                                    .arg(widget)
                                    .arg(first.x())
                                    .arg(first.y())
                                    .arg(first.width())
                                    .arg(first.height())
                                    .arg(end.x())
                                    .arg(end.y())
                                    .arg(face->rect().x())
                                    .arg(face->rect().y())
                                    .arg(face->rect().width())
                                    .arg(face->rect().height())));
            QCOMPARE(text->offsetAtPoint(end.center()), last);
        }
    }
}

// Every new status is told to assistive technology as it comes, and the
// status line's tooltip (where the workbook went, why it failed) is part of
// what it describes.
void TestMainWindow::statusLineAnnounced() {
    QTemporaryDir dir;
    const QString source = writeFixture(dir.filePath("a.txt"), "a,b\n");
    Window w;
    w.window.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return source; });

    // What a screen reader is told of the status line, while one listens:
    // its name changes, and the notifications shown on it, which Orca speaks
    // wherever the focus is (a name change only for the focused object).
    // `notified` is the notification's own events in order: "name X" for a
    // name change, "shown X" for its showing.
    static QStringList told, announced, notified;
    static QObjectList shownBy;  // the notification of each showing
    told.clear();
    announced.clear();
    notified.clear();
    shownBy.clear();
    QVERIFY(setScreenReaderListening(true));
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        const auto type = event->type();
        QAccessibleInterface* face = event->accessibleInterface();
        if ((type == QAccessible::NameChanged || type == QAccessible::ValueChanged) &&
            event->object() != nullptr && event->object()->objectName() == QLatin1String("info_2"))
            told << face->text(QAccessible::Name);
        const bool notification = face != nullptr && face->role() == QAccessible::Notification &&
                                  face->parent() != nullptr &&
                                  face->parent()->object() != nullptr &&
                                  face->parent()->object()->objectName() == QLatin1String("info_2");
        if (notification && type == QAccessible::ObjectShow) {
            announced << face->text(QAccessible::Name);
            notified << "shown " + face->text(QAccessible::Name);
            shownBy << event->object();
        } else if (notification && type == QAccessible::NameChanged) {
            notified << "name " + face->text(QAccessible::Name);
        }
    });
    const auto stopListening = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        setScreenReaderListening(false);
    });
    w.clickOpen();
    w.click(QStringLiteral("Convert"));
    QTRY_VERIFY(!w.window.isConverting() && !w.status()->toolTip().isEmpty());

    QVERIFY2(told.contains(QString::fromUtf8("Đã Load xong file")), qPrintable(told.join('|')));
    QCOMPARE(told.last(), w.status()->text());
    // Each status announced as it came, the last one last; the focus stays
    // where it was put (on "Open File text" after a conversion).
    QVERIFY2(QSet<QString>(told.cbegin(), told.cend())
                 .subtract(QSet<QString>(announced.cbegin(), announced.cend()))
                 .isEmpty(),
             qPrintable(told.join('|') + QStringLiteral(" / ") + announced.join('|')));
    QVERIFY2(announced.contains(harvelo::status::outputAbsent()), qPrintable(announced.join('|')));
    QCOMPARE(announced.last(), w.status()->text());
    // Each showing comes after a name change to its text, which renews what
    // a screen reader keeps of the notification (AT-SPI's cache): without
    // it Orca would read every later status as the first.
    for (int i = 0; i < notified.size(); ++i) {
        if (notified[i].startsWith(QLatin1String("shown ")))
            QVERIFY2(i > 0 && notified[i - 1] == "name " + notified[i].mid(6),
                     qPrintable(notified.join('|')));
    }
    // Statuses in a row come on notifications that take turns, each still
    // named by its own status when the next one comes: a screen reader busy
    // when one came reads it later, and would read the next status instead.
    QVERIFY(announced.size() >= 3);
    for (int i = 1; i < shownBy.size(); ++i)
        QVERIFY2(shownBy[i] != shownBy[i - 1], qPrintable(announced.join('|')));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(shownBy[shownBy.size() - 2])->text(QAccessible::Name),
        announced[announced.size() - 2]);
    QCOMPARE(w.window.focusWidget(), w.widget("open_file"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.status());
    QVERIFY2(face->text(QAccessible::Description).endsWith(w.status()->toolTip()),
             qPrintable(face->text(QAccessible::Description)));

    // A file chosen again is answered again, though the status stays the same.
    w.clickOpen();
    announced.clear();
    w.clickOpen();
    QCOMPARE(announced, QStringList{harvelo::status::loaded()});
}

// A screen reader presses a button through its action, as a click does; a
// button that is off offers none.
void TestMainWindow::pressedByAssistiveTechnology() {
    Window w;
    int chosen = 0;
    w.window.setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
        ++chosen;
        return QString();
    });
    QAccessibleActionInterface* open =
        QAccessible::queryAccessibleInterface(w.widget("open_file"))->actionInterface();
    QVERIFY(open != nullptr);
    QVERIFY(open->actionNames().contains(QAccessibleActionInterface::pressAction()));
    open->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chosen, 1);
    QAccessibleActionInterface* convert =
        QAccessible::queryAccessibleInterface(w.convert())->actionInterface();
    QVERIFY(convert != nullptr);
    QVERIFY(!convert->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

void TestMainWindow::batchSummary_data() {
    QTest::addColumn<int>("written");  // workbooks w1, w2 …
    QTest::addColumn<int>("failed");   // files f1, f2 …
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("expected");

    const int any = INT_MAX;
    // clang-format off
    QTest::newRow("all written") << 2 << 0 << any
        << QStringList{"2 of 2 converted", "Written:", "w1", "w2"};
    QTest::newRow("failures first") << 2 << 1 << any
        << QStringList{"2 of 3 converted", "Failed:", "f1", "Written:", "w1", "w2"};
    QTest::newRow("all failed") << 0 << 2 << any
        << QStringList{"0 of 2 converted", "Failed:", "f1", "f2"};
    QTest::newRow("just fits") << 1 << 1 << 5
        << QStringList{"1 of 2 converted", "Failed:", "f1", "Written:", "w1"};
    QTest::newRow("one line too many") << 3 << 1 << 6
        << QStringList{"3 of 4 converted", "Failed:", "f1", "Written:", "w1", "… and 2 more"};
    // A heading whose files were all cut goes too.
    QTest::newRow("cut after a heading") << 3 << 1 << 5
        << QStringList{"3 of 4 converted", "Failed:", "f1", "… and 3 more"};
    QTest::newRow("cut among the failures") << 2 << 4 << 4
        << QStringList{"2 of 6 converted", "Failed:", "f1", "… and 5 more"};
    // clang-format on
}

// What the status line's tooltip says after several dropped files, and that
// it keeps to the lines the screen has room for.
void TestMainWindow::batchSummary() {
    QFETCH(int, written);
    QFETCH(int, failed);
    QFETCH(int, maxLines);
    QFETCH(QStringList, expected);
    QStringList writtenFiles, failedFiles;
    for (int i = 1; i <= written; ++i)
        writtenFiles << QStringLiteral("w%1").arg(i);
    for (int i = 1; i <= failed; ++i)
        failedFiles << QStringLiteral("f%1").arg(i);

    const QStringList lines =
        harvelo::tooltip::batchSummary(writtenFiles, failedFiles, maxLines).split('\n');
    QCOMPARE(lines, expected);
    QVERIFY(lines.size() <= maxLines);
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

void TestMainWindow::dropFile_data() {
    // Made in a temporary folder and dropped together: a name ending in "/" is
    // a folder, one with "://" a remote address.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<int>("offered");  // Qt::DropActions
    QTest::addColumn<bool>("openEnabled");
    QTest::addColumn<int>("action");  // how the drop is taken; Qt::IgnoreAction: refused
    QTest::addColumn<bool>("shift");  // held, the platform proposes a move

    const int any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // clang-format off
    QTest::newRow("text file") << QStringList{"a.txt"} << any << true << int(Qt::CopyAction) << false;
    QTest::newRow("capital TXT") << QStringList{"B.TXT"} << any << true << int(Qt::CopyAction) << false;
    QTest::newRow("Vietnamese name") << QStringList{QString::fromUtf8("bảng dữ liệu.txt")} << any
                                     << true << int(Qt::CopyAction) << false;
    QTest::newRow("offered as a link") << QStringList{"a.txt"} << int(Qt::LinkAction) << true
                                       << int(Qt::LinkAction) << false;
    // A taken move would let the source delete the file.
    QTest::newRow("offered as a move") << QStringList{"a.txt"} << int(Qt::MoveAction) << true
                                       << int(Qt::IgnoreAction) << false;
    // Shift-drag proposes a move; the drop is still taken as a copy.
    QTest::newRow("Shift-drag, any action") << QStringList{"a.txt"} << any << true
                                            << int(Qt::CopyAction) << true;
    QTest::newRow("Shift-drag, copy or move") << QStringList{"a.txt"}
                                              << int(Qt::CopyAction | Qt::MoveAction) << true
                                              << int(Qt::CopyAction) << true;
    QTest::newRow("Shift-drag, link or move") << QStringList{"a.txt"}
                                              << int(Qt::LinkAction | Qt::MoveAction) << true
                                              << int(Qt::LinkAction) << true;
    QTest::newRow("csv") << QStringList{"a.csv"} << any << true << int(Qt::IgnoreAction) << false;
    // Several text files are converted at once (tst_windowconversion); with
    // anything else among them the drop is refused as a whole.
    QTest::newRow("text file and folder") << QStringList{"a.txt", "f.txt/"} << any << true
                                          << int(Qt::IgnoreAction) << false;
    QTest::newRow("text and csv") << QStringList{"a.txt", "b.csv"} << any << true
                                  << int(Qt::IgnoreAction) << false;
    QTest::newRow("folder named .txt") << QStringList{"f.txt/"} << any << true
                                       << int(Qt::IgnoreAction) << false;
    QTest::newRow("remote text file") << QStringList{"https://example.org/a.txt"} << any << true
                                      << int(Qt::IgnoreAction) << false;
    QTest::newRow("text file and remote text file")
        << QStringList{"a.txt", "https://example.org/b.txt"} << any << true
        << int(Qt::IgnoreAction) << false;
    QTest::newRow("open button off, as while converting") << QStringList{"a.txt"} << any << false
                                      << int(Qt::IgnoreAction) << false;
    // clang-format on
}

void TestMainWindow::dropFile() {
    QFETCH(QStringList, dropped);
    QFETCH(int, offered);
    QFETCH(bool, openEnabled);
    QFETCH(int, action);
    QFETCH(bool, shift);

    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString& name : dropped) {
        if (name.contains(QStringLiteral("://"))) {
            urls << QUrl(name);
        } else if (name.endsWith('/')) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            urls << QUrl::fromLocalFile(dir.filePath(name.chopped(1)));
        } else {
            urls << QUrl::fromLocalFile(writeFixture(dir.filePath(name), "a,b\n"));
        }
    }
    QMimeData mime;
    mime.setUrls(urls);

    const QString before = currentSourcePath();
    Window w;
    w.widget<QPushButton>("open_file")->setEnabled(openEnabled);
    // Dropped on the status line: the window's platform side finds who takes it.
    QWindow* target = w.window.windowHandle();
    const QPoint where = w.status()->mapTo(&w.window, w.status()->rect().center());
    const auto actions = Qt::DropActions(offered);
    const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(where, actions, &mime, Qt::LeftButton, keys);
    QVERIFY(!shift || enter.proposedAction() == Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(where, actions, &mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &drop);

    const bool taken = action != Qt::IgnoreAction;
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(drop.isAccepted(), taken);
    if (!taken) {
        QCOMPARE(currentSourcePath(), before);
        QCOMPARE(w.status()->text(), QString::fromUtf8("Chưa Load File"));
        QVERIFY(!w.convert()->isEnabled());
        return;
    }
    QCOMPARE(int(enter.dropAction()), action);
    QCOMPARE(int(drop.dropAction()), action);
    // Exactly what picking it with "Open File text" does, down to the dialog's next folder.
    QCOMPARE(currentSourcePath(), dir.filePath(dropped.first()));
    QCOMPARE(w.status()->text(), QString::fromUtf8("Đã Load xong file"));
    QVERIFY(w.convert()->isEnabled());
    QCOMPARE(w.dialogFolder(), dir.path());
}

void TestMainWindow::rememberedFolder_data() {
    // The chooser's answers in one run, as the folders (made in a temporary
    // folder) that hold the chosen file; an empty answer is a cancel.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("removed");  // the folders are gone before the next run
    // Where the next run's dialog opens: one of the folders, or empty for the working directory.
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing chosen yet") << QStringList() << false << QString();
    QTest::newRow("cancelled") << QStringList{QString()} << false << QString();
    QTest::newRow("chosen") << QStringList{"a"} << false << "a";
    QTest::newRow("chosen then cancelled") << QStringList{"a", QString()} << false << "a";
    QTest::newRow("chosen twice") << QStringList{"a", QString::fromUtf8("bảng 2")} << false
                                  << QString::fromUtf8("bảng 2");
    QTest::newRow("folder since removed") << QStringList{"a"} << true << QString();
}

void TestMainWindow::rememberedFolder() {
    QFETCH(QStringList, answers);
    QFETCH(bool, removed);
    QFETCH(QString, expected);

    QTemporaryDir root;
    {
        Window first;
        int calls = 0;
        first.window.setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
            const QString folder = answers.value(calls++);
            if (folder.isEmpty()) {
                return QString();
            }
            QDir(root.path()).mkdir(folder);
            return writeFixture(root.filePath(folder + QStringLiteral("/list.txt")), "a,b\n");
        });
        for (int i = 0; i < answers.size(); ++i) {
            first.clickOpen();
        }
        QCOMPARE(calls, answers.size());
    }
    if (removed) {
        QVERIFY(QDir(root.path()).removeRecursively());
    }
    if (!expected.isEmpty()) {
        // Kept on disk for the next run of the program, not only in this
        // process: in the settings file, on Windows in the registry.
        QByteArray stored;
        if (kWindows) {
            const QSettings registry(QSettings().fileName().mid(1), QSettings::NativeFormat);
            for (const QString& key : registry.allKeys())
                stored += registry.value(key).toString().toUtf8();
        } else {
            QFile settings(QSettings().fileName());
            QVERIFY(settings.open(QIODevice::ReadOnly));
            stored = settings.readAll();
        }
        QVERIFY2(stored.contains(QFile::encodeName(root.path())), stored.constData());
    }

    Window next;
    QCOMPARE(next.dialogFolder(),
             expected.isEmpty() ? QDir::current().absolutePath() : root.filePath(expected));
}

// "harvelo --convert FILE" converts without the window; anything else opens it.
void TestMainWindow::convertWithoutWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");  // empty: the window opens
    QTest::newRow("the verb") << QStringList{"harvelo", "--convert", "C:/a b/list.txt"}
                              << "C:/a b/list.txt";
    QTest::newRow("with =") << QStringList{"harvelo", "--convert=list.txt"} << "list.txt";
    QTest::newRow("no arguments") << QStringList{"harvelo"} << "";
    QTest::newRow("a file alone") << QStringList{"harvelo", "list.txt"} << "";
    QTest::newRow("no file") << QStringList{"harvelo", "--convert"} << "";
    QTest::newRow("two files") << QStringList{"harvelo", "--convert", "a.txt", "b.txt"} << "";
    QTest::newRow("given twice") << QStringList{"harvelo", "--convert", "a.txt", "--convert",
                                                "b.txt"}
                                 << "";
    QTest::newRow("unknown option") << QStringList{"harvelo", "--convert", "a.txt", "-x"} << "";
}

void TestMainWindow::convertWithoutWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(fileToConvertWithoutWindow(arguments), file);
}

int main(int argc, char* argv[]) {
    if (argc == 2 && qstrcmp(argv[1], kDescribeScaledWindow) == 0)
        return describeScaledWindow(argc, argv);
    QTEST_MAIN_IMPL(TestMainWindow)
}
#include "tst_mainwindow.moc"
