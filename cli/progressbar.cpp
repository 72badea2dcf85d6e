/*
 * Redraws one terminal line in place while a conversion reports its progress. The clock started by
 * the constructor both limits how often progress() draws and gives the elapsed time. A drawn bar
 * is remembered, so clear(), which the destructor calls too, writes nothing when no bar is on
 * screen.
 */
#include "progressbar.h"

#include "commandline.h"
#include "console.h"
#include "standardstreams.h"

// The label is a file name: escaped as messages show it, so that nothing of
// it reaches the terminal raw (a title change, a line break).
ProgressBar::ProgressBar(std::FILE* out, const QString& label)
    : out_(out), label_(escapedForTerminal(label)) {
    clock_.start();
}

ProgressBar::~ProgressBar() {
    clear();
}

void ProgressBar::progress(int linesWritten, int lineCount) {
    const qint64 now = clock_.elapsed();
    // The first call passes because lastDraw_ starts at -1000, and the final line count is drawn
    // even within 100 ms.
    if (now - lastDraw_ < 100 && linesWritten != lineCount)
        return;
    lastDraw_ = now;
    const int percent = lineCount > 0 ? int(qint64(linesWritten) * 100 / lineCount) : 100;
    constexpr int kWidth = 24;
    // Rounds down: 99% fills 23 of the 24 places.
    const int filled = percent * kWidth / 100;
    const double seconds = now / 1000.0;
    const qint64 rate = seconds > 0 ? qint64(linesWritten / seconds) : 0;
    const QString line = QStringLiteral("\r%1 [%2%3] %4% %5 %6s\x1b[K")
                             .arg(label_)
                             .arg(QString(filled, QLatin1Char('#')))
                             .arg(QString(kWidth - filled, QLatin1Char(' ')))
                             .arg(percent, 3)
                             .arg(Command::tr("%1 lines/s").arg(rate))
                             .arg(seconds, 0, 'f', 1);
    writeText(out_, line);
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_)
        return;
    writeText(out_, QStringLiteral("\r\x1b[K"));
    std::fflush(out_);
    drawn_ = false;
}
