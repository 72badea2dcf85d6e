#pragma once

#include "core/conversion.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace harvelo {

// A one-line progress bar on a terminal: its label (a file name, escaped),
// percent of lines written, lines per second and elapsed time, redrawn at
// most ten times a second and cleared at the end. The line always fits the
// terminal's width (a wrapped line could not be redrawn in place), and
// where the terminal takes no escape sequences (Windows' legacy console) it
// is redrawn and cleared with carriage returns and spaces alone.
class ProgressBar : public harvelo::ConversionObserver {
public:
    ProgressBar(std::FILE* out, const QString& label);
    ~ProgressBar() override;

    void progress(int linesWritten, int lineCount) override;
    void clear();

private:
    void draw(const QString& line);

    std::FILE* out_;
    QString label_;
    int columns_;
    bool escapes_;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1000;
    int drawnWidth_ = 0;  // characters of the line on screen; 0: none
};

// The bar's line for a terminal of `columns`, without a line end: at most
// columns - 1 characters (the last column would wrap on some terminals). A
// label too long for it keeps its end (the file's own name), after "…"; on
// a narrow terminal the bar gets shorter first, then the line is cut.
QString progressLine(const QString& label, int percent, const QString& rate, double seconds,
                     int columns);

}  // namespace harvelo
