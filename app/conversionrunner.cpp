#include "app/conversionrunner.h"

#include "app/statustexts.h"
#include "common/threads.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <new>
#include <system_error>

namespace harvelo {

namespace {

// Lives on the worker thread, words what the conversion reports as the status
// line's texts and hands them to the runner's thread.
class ThrottledObserver : public harvelo::ConversionObserver {
public:
    ThrottledObserver(ConversionRunner* runner, const std::atomic<bool>& cancel)
        : runner_(runner), cancel_(cancel) {
        clock_.start();
    }

    void outputChecked(bool exists) override {
        post(exists ? harvelo::status::outputExists() : harvelo::status::outputAbsent());
    }
    void converted() override { post(harvelo::status::convertOk()); }
    void fieldCount(int count) override {
        // Row counts change far faster than anyone can read; a tenth of a
        // second between them keeps the event queue short.
        if (clock_.elapsed() - lastPost_ < 100)
            return;
        post(QString::number(count));
    }
    void progress(int linesWritten, int lineCount) override {
        if (clock_.elapsed() - lastProgress_ < 100 && linesWritten != lineCount)
            return;
        lastProgress_ = clock_.elapsed();
        QMetaObject::invokeMethod(
            runner_,
            [runner = runner_, linesWritten, lineCount] {
                emit runner->progress(linesWritten, lineCount);
            },
            Qt::QueuedConnection);
    }
    bool cancelRequested() override { return cancel_.load(std::memory_order_relaxed); }

private:
    void post(const QString& text) {
        lastPost_ = clock_.elapsed();
        QMetaObject::invokeMethod(
            runner_, [runner = runner_, text] { emit runner->status(text); }, Qt::QueuedConnection);
    }

    ConversionRunner* runner_;
    const std::atomic<bool>& cancel_;
    QElapsedTimer clock_;
    qint64 lastPost_ = -1000;
    qint64 lastProgress_ = -1000;
};

}  // namespace

ConversionRunner::ConversionRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<harvelo::ConversionResult>("harvelo::ConversionResult");
}

ConversionRunner::~ConversionRunner() {
    if (thread_) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool ConversionRunner::isRunning() const {
    return thread_ != nullptr && !thread_->isFinished();
}

void ConversionRunner::start(const QString& sourcePath, const QString& outputPath) {
    if (thread_)
        return;
    cancel_ = false;
    const harvelo::TextFormat format = harvelo::windowFormat();
    thread_ = QThread::create([this, sourcePath, outputPath, format] {
        harvelo::ConversionResult result;
        // Memory that runs out here is a failure like the others; out of this
        // thread it would end the program.
        try {
            harvelo::failFirstAllocationIfAsked("window");
            ThrottledObserver observer(this, cancel_);
            result = harvelo::convertFile(sourcePath, outputPath, &observer, format);
        } catch (const std::bad_alloc&) {
            result = harvelo::outOfMemoryResult(sourcePath, outputPath);
        }
        finishWith(result);
    });
    bool started = false;
    try {
        harvelo::failThreadStartIfAsked("window");
        thread_->start();
        // Qt reports a thread it could not start only by a warning.
        started = thread_->isRunning() || thread_->isFinished();
    } catch (const std::system_error&) {
    }
    if (!started)
        finishWith(harvelo::outOfMemoryResult(sourcePath, outputPath));
}

// Hands the result to the runner's thread, which lets go of the worker.
void ConversionRunner::finishWith(const harvelo::ConversionResult& result) {
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            thread_->wait();
            delete thread_;
            thread_ = nullptr;
            emit finished(result);
        },
        Qt::QueuedConnection);
}

bool ConversionRunner::cancelAndWait(int msecs) {
    if (!thread_)
        return true;
    cancel_ = true;
    return thread_->wait(msecs);
}

}  // namespace harvelo
