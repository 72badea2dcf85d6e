#include "app/mainwindow.h"

#include "app/accessiblenames.h"
#include "app/batchsummary.h"
#include "app/conversionrunner.h"
#include "app/doubleclickfilter.h"
#include "app/erroradvice.h"
#include "app/filedropfilter.h"
#include "app/mainwindow_form.h"
#include "app/progressreport.h"
#include "app/readoutaccessible.h"
#include "app/screenfit.h"
#include "app/statustexts.h"
#include "app/windowdrag.h"
#include "app/windowtexts.h"
#include "core/outputpath.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

namespace harvelo {

static QTimer* clockTimer = nullptr;
static QString sourcePath;
static QDir startDirectory(QStringLiteral("."));
static const QString lastFolderKey = QStringLiteral("lastSourceFolder");

static QString openFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) {
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog (where the desktop offers none) is sized for a large
    // screen; on a small one at 200 % its buttons would be off the screen.
    // A native dialog places itself.
    fitToScreenOf(&dialog, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// Where the open dialog starts: the folder of the last chosen file, kept
// across runs, or the working directory until a file was chosen (or when that
// folder is gone).
static QString dialogFolder() {
    const QString last = QSettings().value(lastFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : startDirectory.absolutePath();
}

QString currentSourcePath() {
    return sourcePath;
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(new MainWindowForm),
      chooseFile(openFileDialog),
      openFolder(QDesktopServices::openUrl) {
    ui->setupUi(this);
    nameForAssistiveTechnology(*ui);
    runner = new ConversionRunner(this);
    connect(runner, &ConversionRunner::status, this, &MainWindow::showStatus);
    connect(runner, &ConversionRunner::finished, this, &MainWindow::conversionFinished);
    connect(new FileDropFilter(this, ui->open_file), &FileDropFilter::filesDropped, this,
            &MainWindow::useDroppedFiles);
    connect(new DoubleClickFilter(ui->info_2), &DoubleClickFilter::doubleClicked, this,
            &MainWindow::openWorkbookFolder);
    connect(runner, &ConversionRunner::progress, this, &MainWindow::showProgress);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Without a title bar, the background is what moves the window.
    new WindowDrag(ui->centralwidget);
    progressReport = new ProgressReport(this);
    askForSourceFile();
    // After several dropped files the tooltip may be cut to fit the screen;
    // the status line's context menu copies the whole list.
    copyBatchList = new QAction(Window::tr("Copy the full list"), ui->info_2);
    copyBatchList->setVisible(false);
    connect(copyBatchList, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(batchList); });
    openFolderAction = new QAction(Window::tr("Open the folder"), ui->info_2);
    openFolderAction->setEnabled(false);
    connect(openFolderAction, &QAction::triggered, this, &MainWindow::openWorkbookFolder);
    ui->info_2->addAction(openFolderAction);
    ui->info_2->addAction(copyBatchList);
    // The menu opens by the mouse, and by the menu key or Shift+F10 from the
    // keyboard (keyPressEvent); the status line takes the focus when
    // clicked, but Tab keeps to the two buttons.
    ui->info_2->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->info_2->setFocusPolicy(Qt::ClickFocus);
    connect(ui->info_2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showStatusMenu(ui->info_2->mapToGlobal(at)); });

    presentInScreenPixels(this);

    clockTimer = new QTimer(this);
    // The string form resolves to the most derived "update()": this clock, not QWidget's repaint.
    connect(clockTimer, SIGNAL(timeout()), this, SLOT(update()));
    clockTimer->start(300);
}

MainWindow::~MainWindow() {
    delete ui;
    // The timer dies with this window; leave no dangling pointer behind.
    if (clockTimer != nullptr && clockTimer->parent() == this) {
        clockTimer = nullptr;
    }
}

void MainWindow::setFileChooser(FileChooser chooser) {
    chooseFile = chooser ? std::move(chooser) : FileChooser(openFileDialog);
}

void MainWindow::setFolderOpener(FolderOpener opener) {
    openFolder = opener ? std::move(opener) : FolderOpener(QDesktopServices::openUrl);
}

bool MainWindow::isConverting() const {
    return runner->isRunning();
}

void MainWindow::update() {
    ui->time->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::on_pull_dn_clicked() {
    showMinimized();
}

void MainWindow::on_exits_clicked() {
    // A conversion in progress is stopped; it saves nothing, so an earlier
    // workbook stays as it was.
    runner->cancelAndWait(1000);
    QCoreApplication::exit(0);
}

void MainWindow::on_open_file_clicked() {
    const QString chosen =
        chooseFile(this, tr("Open Text File"), dialogFolder(), tr("Text Files (*.txt)"));
    if (chosen.isEmpty()) {
        return;
    }
    useSourceFile(chosen);
}

void MainWindow::useSourceFile(const QString& path) {
    sourcePath = QDir::fromNativeSeparators(path);
    QSettings().setValue(lastFolderKey, QFileInfo(sourcePath).absolutePath());
    writtenWorkbook.clear();
    openFolderAction->setEnabled(false);
    // Told even when it is the status already shown: it answers this choice.
    ui->info_2->setText(harvelo::status::loaded());
    announceReadout(ui->info_2);
    ui->info_2->setToolTip(QString());
    copyBatchList->setVisible(false);
    ui->Convert->setEnabled(true);
    ui->Convert->setToolTip(QString());
}

void MainWindow::askForSourceFile() {
    ui->Convert->setEnabled(false);
    ui->Convert->setToolTip(
        Window::tr("Choose a text file with \"%1\" first").arg(ui->open_file->text()));
}

void MainWindow::useDroppedFiles(const QStringList& paths) {
    if (paths.size() == 1) {
        useSourceFile(paths.first());
        return;
    }
    QSettings().setValue(lastFolderKey, QFileInfo(paths.first()).absolutePath());
    queuedSources = paths;
    batchWritten.clear();
    batchFailed.clear();
    batchError = harvelo::ErrorKind::None;
    inBatch = true;
    startConversion(QDir::fromNativeSeparators(queuedSources.takeFirst()));
}

void MainWindow::on_Convert_clicked() {
    if (runner->isBusy()) {
        return;
    }
    inBatch = false;
    startConversion(sourcePath);
}

// `source` is a copy: it may come from sourcePath, which changes here.
void MainWindow::startConversion(QString source) {
    // From here on sourcePath names the output; choosing a file again is the
    // way to another conversion.
    sourcePath = harvelo::outputPathFor(source);
    // With both buttons off no widget keeps the keyboard focus, so a key
    // pressed during the conversion acts on nothing.
    ui->Convert->setEnabled(false);
    ui->Convert->setToolTip(QString());
    ui->open_file->setEnabled(false);
    ui->info_2->setToolTip(QString());
    copyBatchList->setVisible(false);
    writtenWorkbook.clear();
    openFolderAction->setEnabled(false);
    conversionClock.start();
    runner->start(source, sourcePath);
}

void MainWindow::showStatus(const QString& text) {
    // The same text again is no news: the field count comes ten times a
    // second while a long file converts, and a screen reader would say it
    // each time.
    if (text == ui->info_2->text())
        return;
    // QLabel tells screen readers of the new name (the status line is named
    // by its text: readoutaccessible.h); a name change is spoken only for the
    // focused object, so each status is also announced (announceReadout).
    ui->info_2->setText(text);
    announceReadout(ui->info_2);
}

void MainWindow::showProgress(int linesWritten, int lineCount) {
    // A conversion of a second or less is over before anyone looks.
    if (!conversionClock.isValid() || conversionClock.elapsed() < 1000 || lineCount <= 0)
        return;
    const QLocale locale;
    ui->info_2->setToolTip(Window::tr("%1 of %2 lines")
                               .arg(locale.toString(linesWritten), locale.toString(lineCount)));
    progressReport->show(double(linesWritten) / lineCount);
}

void MainWindow::showStatusMenu(const QPoint& globalPos) {
    // Only one at a time, however many ways the keys reach here.
    if (statusMenuOpen)
        return;
    statusMenuOpen = true;
    QMenu::exec(ui->info_2->actions(), globalPos, nullptr, ui->info_2);
    statusMenuOpen = false;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        showStatusMenu(ui->info_2->mapToGlobal(ui->info_2->rect().bottomLeft()));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (fittedToScreen)
        return;
    fittedToScreen = true;
    fitToScreen(this);
    // On another screen (of another size or scaling) it fits anew.
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(this); });
}

void MainWindow::conversionFinished(const harvelo::ConversionResult& result) {
    const QString failure = QStringLiteral("%1: %2").arg(
        QDir::toNativeSeparators(result.sourcePath), windowErrorText(result.error));
    const QString written = harvelo::tooltip::written(QDir::toNativeSeparators(result.outputPath),
                                                      int(result.sheetNames.size()));
    if (inBatch) {
        if (result.ok()) {
            batchWritten << written;
        } else {
            batchFailed << failure;
            if (batchError == harvelo::ErrorKind::None)
                batchError = result.error.kind;
        }
        // Stopping one (with "X") stops them all.
        if (!queuedSources.isEmpty() && result.error.kind != harvelo::ErrorKind::Cancelled) {
            startConversion(QDir::fromNativeSeparators(queuedSources.takeFirst()));
            return;
        }
        queuedSources.clear();
        inBatch = false;
    }
    conversionClock.invalidate();
    progressReport->hide();
    // Choosing a file is all there is to do next, whatever the outcome.
    askForSourceFile();
    ui->open_file->setEnabled(true);
    ui->open_file->setFocus();
    if (result.ok())
        writtenWorkbook = result.outputPath;
    openFolderAction->setEnabled(!writtenWorkbook.isEmpty());
    if (!batchWritten.isEmpty() || !batchFailed.isEmpty()) {
        // A failure needs doing something about, so the status line keeps
        // the form's text for the first one; the tooltip starts with the count.
        if (batchError != harvelo::ErrorKind::None)
            showStatus(harvelo::status::failed(batchError));
        ui->info_2->setToolTip(
            harvelo::tooltip::batchSummary(batchWritten, batchFailed, tooltipLines()));
        batchList = harvelo::tooltip::batchSummary(batchWritten, batchFailed);
        copyBatchList->setVisible(true);
        batchWritten.clear();
        batchFailed.clear();
        return;
    }
    if (result.ok()) {
        // "Convert OK !" came as the last status; its tooltip says where the workbook went.
        ui->info_2->setToolTip(written);
        return;
    }
    showStatus(harvelo::status::failed(result.error.kind));
    ui->info_2->setToolTip(failure);
}

int MainWindow::tooltipLines() const {
    // The screen's height in tooltip lines, less two for the tooltip's frame
    // and margins.
    const QScreen* screen = ui->info_2->screen();
    const int height = screen != nullptr ? screen->availableGeometry().height() : 600;
    // Measured at the DPI the tooltip is drawn at, the status line's screen's.
    return qMax(3, height / QFontMetrics(QToolTip::font(), ui->info_2).lineSpacing() - 2);
}

void MainWindow::openWorkbookFolder() {
    if (!writtenWorkbook.isEmpty()) {
        openFolder(QUrl::fromLocalFile(QFileInfo(writtenWorkbook).absolutePath()));
    }
}

}  // namespace harvelo
