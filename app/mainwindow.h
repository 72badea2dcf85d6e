#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class ConversionRunner;
class MainWindowForm;
namespace harvelo {
struct ConversionResult;
}

// The source file chosen with "Open File text", with "/" separators; empty until one is chosen.
QString currentSourcePath();

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Asks for a file to open; an empty answer means the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& dir, const QString& filter)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the file dialog (tests answer without a modal dialog); an empty
    // chooser restores the dialog.
    void setFileChooser(FileChooser chooser);

    // Whether a conversion is still running on its worker thread.
    bool isConverting() const;

private slots:
    // The order of these slots is their index in the meta-object.
    void update();  // the clock; deliberately hides QWidget::update() for SLOT(update())
    void on_pull_dn_clicked();
    void on_exits_clicked();
    void on_open_file_clicked();
    void on_Convert_clicked();

private:
    void showStatus(const QString& text);
    void conversionFinished(const harvelo::ConversionResult& result);

    MainWindowForm* ui;
    FileChooser chooseFile;
    ConversionRunner* runner;
};
