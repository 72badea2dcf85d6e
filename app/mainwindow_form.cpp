#include "app/mainwindow_form.h"

#include "app/wholepixelbox.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSizePolicy>

#include <type_traits>

namespace harvelo {

namespace {

QFont makeFont(int pointSize, int weight, const QString& family = QString()) {
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

// A widget of the form: its object name (which the window's slots are wired
// by), place, font and style sheet. A button's style (its colours) holds
// while it is enabled; a disabled one keeps the style's greyed-out text, so
// that it looks disabled. A label's style names the label: a bare
// declaration would also colour its tooltip, which Qt draws as a label styled
// by the widget it belongs to.
template <typename Widget>
Widget* addWidget(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                  const char* style) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    widget->setFont(font);
    if (std::is_same<Widget, QPushButton>::value && *style != '\0') {
        widget->setStyleSheet(
            QStringLiteral("QPushButton:enabled { %1 }").arg(QLatin1String(style)));
    } else if (!std::is_same<Widget, QPushButton>::value) {
        widget->setStyleSheet(
            QStringLiteral("QLabel#%1 { %2 }").arg(QLatin1String(name), QLatin1String(style)));
    }
    return widget;
}

const auto addLabel = addWidget<QLabel>;
const auto addButton = addWidget<QPushButton>;

}  // namespace

void MainWindowForm::setupUi(QMainWindow* window) {
    if (window->objectName().isEmpty()) {
        window->setObjectName(QStringLiteral("MainWindow"));
    }
    window->resize(839, 173);
    QSizePolicy sizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    sizePolicy.setHeightForWidth(window->sizePolicy().hasHeightForWidth());
    window->setSizePolicy(sizePolicy);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));

    const QFont small = makeFont(14, QFont::Bold);
    const QFont large = makeFont(20, QFont::Normal);
    const QFont console = makeFont(18, QFont::Bold, QStringLiteral("Consolas"));

    // Creation order is also the stacking and tab order.
    label_2 = addLabel(centralwidget, "label_2", QRect(480, 130, 351, 31), small,
                       "color: rgb(0, 85, 0);");
    info = addLabel(centralwidget, "info", QRect(10, 10, 571, 31), makeFont(18, QFont::Bold),
                    "color: rgb(0, 85, 0);");
    exits =
        addButton(centralwidget, "exits", QRect(780, 10, 51, 41), small, "color: rgb(255, 0, 0);");
    pull_dn = addButton(centralwidget, "pull_dn", QRect(720, 10, 51, 41), small, "");
    // The window's own "X" and "-" answer the mouse only: a Space or Enter
    // meant for another button must never close or minimise the window.
    exits->setFocusPolicy(Qt::NoFocus);
    pull_dn->setFocusPolicy(Qt::NoFocus);
    KQ = addLabel(centralwidget, "KQ", QRect(590, 10, 111, 91), makeFont(48, QFont::Bold),
                  "color: rgb(0, 170, 0);\n");
    KQ->setFrameShape(QFrame::Box);
    drawBoxOnWholePixels(KQ);
    KQ->setAlignment(Qt::AlignCenter);
    info_2 = addLabel(centralwidget, "info_2", QRect(10, 120, 361, 31), large,
                      "color: rgb(255, 170, 0);");
    time =
        addLabel(centralwidget, "time", QRect(720, 70, 111, 31), large, "color: rgb(255, 170, 0);");
    time->setAlignment(Qt::AlignCenter);
    open_file = addButton(centralwidget, "open_file", QRect(10, 60, 211, 51), console,
                          "color: rgb(255, 85, 0);");
    open_file->setInputMethodHints(Qt::ImhNone);
    Convert = addButton(centralwidget, "Convert", QRect(370, 60, 201, 51), console,
                        "color: rgb(85, 170, 127);");
    Convert->setEnabled(false);
    Convert->setInputMethodHints(Qt::ImhNone);
    // Return and Enter press the focused button, as Space does and as Windows
    // users expect; outside a dialog a QPushButton takes them only when it
    // is auto-default.
    open_file->setAutoDefault(true);
    Convert->setAutoDefault(true);

    window->setCentralWidget(centralwidget);
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void MainWindowForm::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Harvelo 1.5"));
    label_2->setText(QCoreApplication::translate("MainWindow", "Harvelo — .txt → .xlsx"));
    info->setText(
        QCoreApplication::translate("MainWindow", "Chuyển đổi Text sang Excel  ---  V1.5"));
    exits->setText(QCoreApplication::translate("MainWindow", "X"));
    pull_dn->setText(QCoreApplication::translate("MainWindow", "-"));
    KQ->setText(QCoreApplication::translate("MainWindow", "OK"));
    info_2->setText(QCoreApplication::translate("MainWindow", "Chưa Load File"));
    time->setText(QCoreApplication::translate("MainWindow", "08:25:59"));
    open_file->setText(QCoreApplication::translate("MainWindow", "Open File text"));
    Convert->setText(QCoreApplication::translate("MainWindow", "Chuyển đổi"));
}

}  // namespace harvelo
