/*
 * Accepts a command line only when it parses, leaves no positional argument and gives --convert
 * exactly once, so two files yield an empty string, not the first.
 */
#include "app/windowarguments.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace harvelo {

QString fileToConvertWithoutWindow(const QStringList& arguments) {
    const QCommandLineOption convert(QStringLiteral("convert"), QString(), QStringLiteral("FILE"));
    QCommandLineParser parser;
    parser.addOption(convert);
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty())
        return QString();
    const QStringList files = parser.values(convert);
    return files.size() == 1 ? files.first() : QString();
}

}  // namespace harvelo
