#include "xlsx/filesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace xlsx {

namespace {

// The path as CreateFileW takes it past MAX_PATH characters: absolute, with
// backslashes and the \\?\ prefix (\\?\UNC\ for a share).
std::wstring longPath(const QString& path) {
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QLatin1String("\\\\?\\")))
        ;
    else if (native.startsWith(QLatin1String("\\\\")))
        native = QLatin1String("\\\\?\\UNC\\") + native.mid(2);
    else
        native = QLatin1String("\\\\?\\") + native;
    return native.toStdWString();
}

}  // namespace

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, QString* why) {
    // Windows has no file without a name; the nearest is one the system
    // deletes when its last handle closes, which a killed process's handles
    // do too. Nobody else may open it meanwhile.
    const std::wstring base = longPath(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name =
            base + QStringLiteral("\\.harvelo-%1.tmp")
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                       .toStdWString();
        HANDLE handle = CreateFileW(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            *why = qt_error_string(int(error));
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            CloseHandle(handle);
            *why = QStringLiteral("the system has no file descriptor left");
            return nullptr;
        }
        auto file = std::make_unique<QFile>();
        // Unbuffered: pieces are large, and a failed write reports its cause at once.
        if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle))
            return file;
        *why = file->errorString();
        _close(fd);
        return nullptr;
    }
    *why = QStringLiteral("every working file name tried is taken");
    return nullptr;
}

bool isOpenElsewhere(const QString& path) {
    // Replacing a file needs the right to delete it; a program that opened it
    // without sharing deletion (Excel shares at most reading) refuses that.
    HANDLE handle = CreateFileW(longPath(path).c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(handle);
    return false;
}

QString reservedDeviceName(const QString& path) {
    // The device names hold whatever follows the first dot, and trailing
    // spaces: "nul.txt" and "aux .csv" are the devices NUL and AUX.
    const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    QString stem = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    static const QStringList kDevices = {
        QStringLiteral("CON"),    QStringLiteral("PRN"),    QStringLiteral("AUX"),
        QStringLiteral("NUL"),    QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
        QStringLiteral("CLOCK$"),
    };
    if (kDevices.contains(stem))
        return stem;
    // COM1 to COM9 and LPT1 to LPT9, and the superscript digits ¹ ² ³.
    if (stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const QChar digit = stem.at(3);
        if ((digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0xB9) ||
            digit == QChar(0xB2) || digit == QChar(0xB3))
            return stem;
    }
    return QString();
}

}  // namespace xlsx
