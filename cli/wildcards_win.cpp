/*
 * Replaces each argument that has a wildcard in its last part by the files it matches, keeping the
 * order of the arguments. The first pattern without a match ends the call.
 */
#include "wildcards.h"

#include "commandline.h"

#include <QDir>
#include <QFileInfo>

QStringList expandWildcards(const QStringList& arguments, QString* why) {
    QStringList expanded;
    for (const QString& argument : arguments) {
        const QString name = QFileInfo(argument).fileName();
        const bool pattern = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
        if (!pattern || argument == standardStreamArgument() || QFileInfo::exists(argument)) {
            expanded << argument;
            continue;
        }
        // The matches keep the folder as it was written, as cmd's own "dir" does.
        const int cut = argument.size() - name.size();
        const QString folder = argument.left(cut);
        const QStringList matches =
            QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                .entryList({name}, QDir::Files | QDir::Hidden | QDir::System,
                           QDir::Name | QDir::IgnoreCase);
        if (matches.isEmpty()) {
            *why = Command::tr("no file matches %1").arg(argument);
            // Names expanded from earlier arguments are dropped too.
            return {};
        }
        for (const QString& match : matches)
            expanded << folder + match;
    }
    return expanded;
}
