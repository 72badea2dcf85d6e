#pragma once

#include "core/conversion.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A one-line progress bar on a terminal: its label (a file name, escaped),
// percent of lines written, lines per second and elapsed time, redrawn at
// most ten times a second and cleared at the end.
class ProgressBar : public harvelo::ConversionObserver {
public:
    ProgressBar(std::FILE* out, const QString& label);
    ~ProgressBar() override;

    void progress(int linesWritten, int lineCount) override;
    void clear();

private:
    std::FILE* out_;
    QString label_;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1000;
    bool drawn_ = false;
};
