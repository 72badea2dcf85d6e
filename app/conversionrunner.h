#pragma once

#include "core/conversion.h"

#include <QObject>

#include <atomic>

class QThread;

namespace harvelo {

// Runs one conversion at a time on a worker thread, so the window keeps
// ticking and answering while a large file is written. A file longer than a
// sheet goes on over further sheets. Statuses arrive on the
// GUI thread in their order; row counts at most ten times a second, the first
// and the last status always.
class ConversionRunner : public QObject {
    Q_OBJECT

public:
    explicit ConversionRunner(QObject* parent = nullptr);
    ~ConversionRunner() override;

    // Whether the worker thread is still at work.
    bool isRunning() const;
    // Whether a conversion was started and its end not yet reported.
    bool isBusy() const { return thread_ != nullptr; }
    void start(const QString& sourcePath, const QString& outputPath);
    // Asks the running conversion to stop and waits up to `msecs` for it;
    // true when it has ended. A stopped conversion saves nothing.
    bool cancelAndWait(int msecs);

signals:
    void status(const QString& text);
    // Lines written so far out of all, at most ten times a second.
    void progress(int linesWritten, int lineCount);
    void finished(const harvelo::ConversionResult& result);

private:
    void finishWith(const harvelo::ConversionResult& result);

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
};

}  // namespace harvelo
