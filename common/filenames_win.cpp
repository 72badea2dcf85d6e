#include "common/filenames.h"
#include "common/messages.h"
#include "common/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <vector>

#include <windows.h>

namespace harvelo {

QString fileNameProblem(const QString& path) {
    const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    for (const QChar c : name) {
        // ':' would name a stream inside another file; the others are wildcards,
        // redirections or control characters.
        if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c))
            return Messages::tr(
                       "\"%1\" cannot be in a file name on Windows; choose another "
                       "name")
                .arg(c.unicode() < 32
                         ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                         : QString(c));
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return Messages::tr(
            "Windows drops a dot or space at the end of a file name; choose a "
            "name without one");
    // The device names hold whatever follows the first dot, and trailing
    // spaces: "nul.txt" and "aux .csv" are the devices NUL and AUX.
    QString stem = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    // Without a dot, indexOf() gives -1 and left() then returns the whole name, so a plain "nul"
    // is caught as well.
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    static const QStringList kDevices = {
        QStringLiteral("CON"),    QStringLiteral("PRN"),    QStringLiteral("AUX"),
        QStringLiteral("NUL"),    QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
        QStringLiteral("CLOCK$"),
    };
    bool device = kDevices.contains(stem);
    // COM1 to COM9 and LPT1 to LPT9, and the superscript digits ¹ ² ³.
    if (stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        // COM0 and LPT0 are not matched, nor are longer stems such as COM10.
        const QChar digit = stem.at(3);
        device = (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0xB9) ||
                 digit == QChar(0xB2) || digit == QChar(0xB3);
    }
    if (device)
        return Messages::tr(
                   "%1 is the name of a device on Windows, not of a file; choose "
                   "another name")
            .arg(stem);
    return QString();
}

QString pathFromArgument(const QString& argument) {
    QString native = QDir::toNativeSeparators(argument);
    const auto strip = [&native](QLatin1String prefix) {
        if (!native.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        native = native.mid(prefix.size());
        return true;
    };
    // The object manager's names of the drives and shares, which Windows
    // opens as the plain forms: \\?\GLOBALROOT\??\C:\a.txt is C:\a.txt.
    if (!strip(QLatin1String("\\\\?\\GLOBALROOT\\??\\")) &&
        !strip(QLatin1String("\\\\?\\GLOBALROOT\\GLOBAL??\\")) &&
        !strip(QLatin1String("\\\\?\\")) && !strip(QLatin1String("\\\\.\\")))
        return argument;
    // \\?\UNC\ and \\.\UNC\ both name a share, as \\server\share does.
    if (strip(QLatin1String("UNC\\")))
        return QLatin1String("\\\\") + native;
    if (native.size() > 1 && native.at(1) == QLatin1Char(':'))
        return native;
    // A device (\\.\PhysicalDrive0) or a volume by its name: as written,
    // which the identity check, failing to read it, takes for the input.
    return argument;
}

std::wstring windowsLongPath(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(pathFromArgument(path)).toStdWString();
    // Asked twice: the first call says how long the answer is.
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length = GetFullPathNameW(native.c_str(), DWORD(full.size()), full.data(), nullptr);
    // On success the length leaves out the final null and is below the buffer's size; otherwise it
    // is the size needed.
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(native.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    // Qt resolves the path instead when the call failed (0) or the second answer still did not
    // fit.
    std::wstring absolute =
        length > 0 && length < full.size()
            ? std::wstring(full.data(), length)
            : QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                  .toStdWString();
    if (absolute.rfind(L"\\\\?\\", 0) == 0)
        return absolute;
    if (absolute.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + absolute.substr(2);
    return L"\\\\?\\" + absolute;
}

}  // namespace harvelo
