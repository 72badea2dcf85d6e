#include "xlsx/filesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <vector>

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

// A file opened by CreateFileW as a QFile, which then owns the handle.
std::unique_ptr<QFile> fileOf(HANDLE handle, QString* why) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        *why = QStringLiteral("the system has no file descriptor left");
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // Unbuffered: pieces are large, and a failed write reports its cause at once.
    if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return file;
    *why = file->errorString();
    _close(fd);
    return nullptr;
}

// Creates a new file named `prefix` + a random part + ".tmp", for `access`,
// shared with nobody.
HANDLE createUniqueFile(const std::wstring& prefix, DWORD access, DWORD flags, QString* why) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name =
            prefix + QStringLiteral("%1.tmp")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                         .toStdWString();
        HANDLE handle = CreateFileW(name.c_str(), access, 0, nullptr, CREATE_NEW, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    *why = GetLastError() == ERROR_FILE_EXISTS ? QStringLiteral("every file name tried is taken")
                                               : qt_error_string(int(GetLastError()));
    return INVALID_HANDLE_VALUE;
}

// Sets or calls off the deletion of the file when its last handle closes.
// Calling it off is checked: a workbook renamed into place must not vanish.
bool markForDeletion(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        return false;
    if (deleteOnClose)
        return true;
    FILE_STANDARD_INFO standard = {};
    return GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
           !standard.DeletePending;
}

// Written under a hidden name that the system deletes when the handle
// closes, however the process ends; on commit the deletion is called off and
// the file renamed over the target through the same handle, so no other
// program can slip in between.
class WindowsPendingFile : public PendingFile {
public:
    WindowsPendingFile(HANDLE handle, std::unique_ptr<QFile> file, std::wstring target)
        : handle_(handle), file_(std::move(file)), target_(std::move(target)) {}
    QFileDevice& device() override { return *file_; }

    bool commit(QString* why) override {
        if (!FlushFileBuffers(handle_) || !markForDeletion(handle_, false)) {
            *why = qt_error_string(int(GetLastError()));
            markForDeletion(handle_, true);
            return false;
        }
        const DWORD nameBytes = DWORD(target_.size() * sizeof(wchar_t));
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = nameBytes;
        std::copy(target_.begin(), target_.end(), rename->FileName);
        if (!SetFileInformationByHandle(handle_, FileRenameInfo, rename, DWORD(buffer.size()))) {
            *why = qt_error_string(int(GetLastError()));
            markForDeletion(handle_, true);
            return false;
        }
        file_->close();
        return true;
    }

private:
    HANDLE handle_;
    std::unique_ptr<QFile> file_;
    std::wstring target_;
};

}  // namespace

std::unique_ptr<PendingFile> openPendingFile(const QString& path, QString* why) {
    const QFileInfo info(path);
    const std::wstring target = longPath(info.absoluteFilePath());
    HANDLE handle =
        createUniqueFile(longPath(info.absolutePath()) + L"\\.harvelo-save-",
                         GENERIC_READ | GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL, why);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!markForDeletion(handle, true)) {
        *why = qt_error_string(int(GetLastError()));
        CloseHandle(handle);
        return nullptr;
    }
    std::unique_ptr<QFile> file = fileOf(handle, why);
    if (!file)
        return nullptr;
    return std::make_unique<WindowsPendingFile>(handle, std::move(file), target);
}

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, QString* why) {
    // Windows has no file without a name; the nearest is one the system
    // deletes when its last handle closes, which a killed process's handles
    // do too. Nobody else may open it meanwhile.
    HANDLE handle = createUniqueFile(
        longPath(folder) + L"\\.harvelo-", GENERIC_READ | GENERIC_WRITE,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, why);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return fileOf(handle, why);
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

}  // namespace xlsx
