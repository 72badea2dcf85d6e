/*
 * Shows a conversion's progress as one terminal line rewritten in place. A report that is due is
 * turned into percent, rate and seconds, laid out for the width measured at construction, and
 * written after a carriage return. The widest line drawn is remembered, so that clearing leaves no
 * remains where escape sequences are not taken.
 */
#include "cli/progressbar.h"

#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/standardstreams.h"

#include <algorithm>

namespace harvelo {

namespace {

constexpr int kBarWidth = 24;
// A label shortened keeps at least this much of its end.
constexpr int kShortestLabel = 12;

}  // namespace

QString progressLine(const QString& label, int percent, const QString& rate, double seconds,
                     int columns) {
    const int room = std::max(columns - 1, 1);
    const QString after =
        QStringLiteral("] %1% %2 %3s").arg(percent, 3).arg(rate).arg(seconds, 0, 'f', 1);
    // " [" and the bar between the label and the rest.
    const int fixed = 2 + int(after.size());
    int bar = kBarWidth;
    int labelRoom = room - fixed - bar;
    // With 60 columns and a tail of 24 characters, room is 59 and fixed 26, which leaves the label
    // 9: the bar gives up 3 of its 24 and the label gets 12.
    if (labelRoom < kShortestLabel) {
        bar = std::max(0, bar - (kShortestLabel - labelRoom));
        labelRoom = room - fixed - bar;
    }
    QString shown = label;
    if (shown.size() > labelRoom)
        shown = labelRoom > 1 ? QStringLiteral("…") + label.right(labelRoom - 1) : QString();
    // Rounds down, so that 99 percent of 24 fills 23 and the bar is full only at 100.
    const int filled = percent * bar / 100;
    const QString line = shown + QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
                         QString(bar - filled, QLatin1Char(' ')) + after;
    return line.left(room);
}

// The label is a file name: escaped as messages show it, so that nothing of
// it reaches the terminal raw (a title change, a line break).
ProgressBar::ProgressBar(std::FILE* out, const QString& label)
    : out_(out),
      label_(escapedForTerminal(label)),
      columns_(terminalColumns(out)),
      escapes_(enableEscapeSequences(out)) {
    clock_.start();
}

ProgressBar::~ProgressBar() {
    clear();
}

void ProgressBar::progress(int linesWritten, int lineCount) {
    const qint64 now = clock_.elapsed();
    // The report that completes the count is drawn however soon it comes, so that 100 percent is
    // shown.
    if (now - lastDraw_ < 100 && linesWritten != lineCount)
        return;
    lastDraw_ = now;
    // Widened before multiplying: from 21,474,837 lines on, the product would overflow a 32-bit
    // int. A count of zero shows as done.
    const int percent = lineCount > 0 ? int(qint64(linesWritten) * 100 / lineCount) : 100;
    const double seconds = now / 1000.0;
    const qint64 rate = seconds > 0 ? qint64(linesWritten / seconds) : 0;
    draw(progressLine(label_, percent, Command::tr("%1 lines/s").arg(rate), seconds, columns_));
}

void ProgressBar::draw(const QString& line) {
    QString text = QLatin1Char('\r') + line;
    if (escapes_)
        text += QStringLiteral("\x1b[K");
    else if (line.size() < drawnWidth_)
        text += QString(drawnWidth_ - int(line.size()), QLatin1Char(' '));
    writeText(out_, text);
    std::fflush(out_);
    drawnWidth_ = std::max(drawnWidth_, int(line.size()));
}

// A second call, or one before anything was drawn, writes nothing, so the destructor may follow an
// explicit clear.
void ProgressBar::clear() {
    if (drawnWidth_ == 0)
        return;
    if (escapes_)
        writeText(out_, QStringLiteral("\r\x1b[K"));
    else
        writeText(out_,
                  QLatin1Char('\r') + QString(drawnWidth_, QLatin1Char(' ')) + QLatin1Char('\r'));
    std::fflush(out_);
    drawnWidth_ = 0;
}

}  // namespace harvelo
