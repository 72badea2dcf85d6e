#pragma once

#include "core/error.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QUrl;

namespace harvelo {

class ConversionRunner;
class ProgressReport;
class MainWindowForm;
struct ConversionResult;

// The source file chosen with "Open File text" or dropped on the window, with
// "/" separators; empty until one is chosen.
QString currentSourcePath();

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Asks for a file to open; an empty answer means the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& dir, const QString& filter)>;
    // Shows a folder to the user, as the desktop's file manager does.
    using FolderOpener = std::function<void(const QUrl& folder)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the file dialog (tests answer without a modal dialog); an empty
    // chooser restores the dialog.
    void setFileChooser(FileChooser chooser);
    // Replaces the desktop's file manager (tests record the folder instead);
    // an empty opener restores it.
    void setFolderOpener(FolderOpener opener);

    // Whether a conversion is still running on its worker thread.
    bool isConverting() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // The order of these slots is their index in the meta-object.
    void update();  // the clock; deliberately hides QWidget::update() for SLOT(update())
    void on_pull_dn_clicked();
    void on_exits_clicked();
    void on_open_file_clicked();
    void on_Convert_clicked();

private:
    // What picking a file in the dialog and dropping one on the window both do.
    void useSourceFile(const QString& path);
    // One dropped file is taken as if picked; several are converted, each
    // into its own workbook beside it, one after another.
    void useDroppedFiles(const QStringList& paths);
    void startConversion(QString source);
    // "Chuyển đổi" is off until a file is chosen; its tooltip says so.
    void askForSourceFile();
    void showStatus(const QString& text);
    // How far a conversion longer than a second has got: the status line's
    // tooltip and the task bar say it; the status itself stays as it is.
    void showProgress(int linesWritten, int lineCount);
    // The status line's menu ("Open the folder", "Copy the full list").
    void showStatusMenu(const QPoint& globalPos);
    void conversionFinished(const harvelo::ConversionResult& result);
    void openWorkbookFolder();
    // How many lines a tooltip may have on the status line's screen.
    int tooltipLines() const;

    MainWindowForm* ui;
    FileChooser chooseFile;
    FolderOpener openFolder;
    ConversionRunner* runner;
    // The workbook the last conversion wrote, while the status line reports it.
    QString writtenWorkbook;
    // Of several dropped files: those still to convert, and what became of
    // the others (for the tooltip after the last).
    QStringList queuedSources;
    QStringList batchWritten;
    QStringList batchFailed;
    harvelo::ErrorKind batchError = {};
    bool inBatch = false;
    // The last batch's whole list, which the tooltip may show cut, and the
    // status line's context-menu entry that copies it.
    QString batchList;
    QAction* copyBatchList = nullptr;
    QAction* openFolderAction = nullptr;
    bool statusMenuOpen = false;
    bool fittedToScreen = false;
    // Since the running conversion started; invalid between conversions.
    QElapsedTimer conversionClock;
    ProgressReport* progressReport = nullptr;
};

}  // namespace harvelo
