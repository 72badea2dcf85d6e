#include "app/batchsummary.h"

#include "app/windowtexts.h"

#include <QVector>

namespace harvelo::tooltip {

QString batchSummary(const QStringList& written, const QStringList& failed, int maxLines) {
    struct Line {
        QString text;
        bool isFile;
    };
    QVector<Line> lines;
    lines.append(
        {Window::tr("%1 of %2 converted").arg(written.size()).arg(written.size() + failed.size()),
         false});
    const auto addGroup = [&](const QString& heading, const QStringList& files) {
        if (files.isEmpty())
            return;
        lines.append({heading, false});
        for (const QString& file : files)
            lines.append({file, true});
    };
    addGroup(Window::tr("Failed:"), failed);
    addGroup(Window::tr("Written:"), written);

    QStringList shown;
    if (lines.size() <= maxLines) {
        for (const Line& line : lines)
            shown << line.text;
        return shown.join(QLatin1Char('\n'));
    }
    // The count, and as many lines as leave room for the one that says how
    // many files were left out (at least one file is always left out here).
    const int kept = qMax(1, maxLines - 1);
    int left = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i < kept)
            shown << lines[i].text;
        else if (lines[i].isFile)
            ++left;
    }
    // A heading whose files were all cut says nothing.
    if (kept > 1 && !lines[kept - 1].isFile)
        shown.removeLast();
    shown << Window::tr("… and %1 more").arg(left);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace harvelo::tooltip
