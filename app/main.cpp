#include "applicationfont.h"
#include "mainwindow.h"

#include "core/processsignals.h"
#include "harvelo/version.h"
#include "spreadsheet/spreadsheetserver.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Together they name where the settings live (the folder of the last chosen file).
    QCoreApplication::setOrganizationName(QStringLiteral("Harvelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Harvelo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));

    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/harvelo-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/harvelo-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    useFormFont();
    // A file-size limit then fails the save with a message instead of
    // killing the window without a word.
    harvelo::turnWriteSignalsIntoErrors();

    spreadsheet::registerServer();

    MainWindow w;
    w.show();
    const int code = app.exec();
    if (w.isConverting()) {
        // "X" was clicked while a workbook was being saved, which cannot be
        // interrupted: end now. The save never completes, so an earlier
        // workbook stays; the working files have no name and go with us.
        std::_Exit(code);
    }
    return code;
}
