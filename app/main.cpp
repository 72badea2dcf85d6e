#include "app/applicationfont.h"
#include "app/displayscaling.h"
#include "app/erroradvice.h"
#include "app/mainwindow.h"
#include "app/statustexts.h"
#include "app/windowarguments.h"
#include "app/windowtexts.h"
#include "common/threads.h"
#include "core/conversion.h"
#include "core/processsignals.h"
#include "harvelo/version.h"
#include "spreadsheet/spreadsheetserver.h"
#include "translations/translator.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <cstdlib>

namespace harvelo {

namespace {

// "harvelo --convert FILE", what Explorer's verb on .txt files runs: the
// workbook goes beside the file, and only a failure is shown. Its rules are
// the window's.
int convertWithoutWindow(const QString& source) {
    const harvelo::ConversionResult result =
        harvelo::convertFile(source, QString(), nullptr, harvelo::windowFormat());
    if (result.ok())
        return 0;
    QMessageBox::warning(
        nullptr, QStringLiteral("Harvelo"),
        harvelo::status::failed(result.error.kind) + QStringLiteral("\n\n") +
            Window::tr("%1 was not converted: %2")
                .arg(QDir::toNativeSeparators(source), windowErrorText(result.error)));
    return 1;
}

}  // namespace

}  // namespace harvelo

using namespace harvelo;

int main(int argc, char* argv[]) {
    harvelo::boundThreadMemory();
    enableDisplayScaling();
    QApplication app(argc, argv);
    harvelo::installTranslations();
    // Together they name where the settings live (the folder of the last chosen file).
    QCoreApplication::setOrganizationName(QStringLiteral("Harvelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Harvelo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(harvelo::kVersion));

    // Each size drawn for itself, up to the 256 pixels of a launcher at 200 %.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/harvelo-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    useFormFont();
    // A file-size limit then fails the save with a message instead of
    // killing the window without a word.
    harvelo::turnWriteSignalsIntoErrors();

    harvelo::spreadsheet::registerServer();
    if (const QString file = fileToConvertWithoutWindow(QCoreApplication::arguments());
        !file.isEmpty())
        return convertWithoutWindow(file);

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
