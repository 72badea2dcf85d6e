#include "cli/commandline.h"
#include "cli/wildcardmatch.h"
#include "cli/wildcards.h"

#include <QDir>
#include <QFileInfo>

namespace harvelo {

QStringList expandWildcards(const QStringList& arguments, QString* why) {
    QStringList expanded;
    for (const QString& argument : arguments) {
        const QString name = QFileInfo(argument).fileName();
        if (!hasWildcard(name) || argument == standardStreamArgument() ||
            QFileInfo::exists(argument)) {
            expanded << argument;
            continue;
        }
        // The matches keep the folder as it was written, as cmd's own "dir"
        // does. QDir's name filters are not used: they read [ as the start
        // of a character set, which Windows does not.
        const int cut = argument.size() - name.size();
        const QString folder = argument.left(cut);
        const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                        .entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::Name | QDir::IgnoreCase);
        QStringList matches;
        for (const QString& entry : entries) {
            if (matchesWildcard(entry, name))
                matches << folder + entry;
        }
        if (matches.isEmpty()) {
            *why = Command::tr("no file matches %1").arg(argument);
            return {};
        }
        expanded << matches;
    }
    return expanded;
}

}  // namespace harvelo
