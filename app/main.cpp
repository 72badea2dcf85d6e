#include "mainwindow.h"

#include "spreadsheet/spreadsheetserver.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harvelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5"));

    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/harvelo-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/harvelo-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

#ifndef Q_OS_WIN
    // The form was laid out for a narrow sans serif; the metric-compatible
    // Liberation Sans keeps its texts (the clock above all) inside their boxes.
    if (QFontDatabase().families().contains(QStringLiteral("Liberation Sans"))) {
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Liberation Sans"));
        QApplication::setFont(font);
    }
#endif

    spreadsheet::registerServer();

    MainWindow w;
    w.show();
    return app.exec();
}
