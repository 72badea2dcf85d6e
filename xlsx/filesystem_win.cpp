#include "common/windowspath.h"
#include "xlsx/devicewrite.h"
#include "xlsx/filesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <aclapi.h>
#include <winternl.h>

namespace harvelo::xlsx {

namespace {

// The path as CreateFileW takes it, by the rule Qt's own opening follows.
std::wstring longPath(const QString& path) {
    return harvelo::windowsLongPath(path);
}

// A failure Windows gave as `error` (GetLastError()), with its kind and, for
// the errors a save meets, the same words as on other systems; Windows' own
// words otherwise.
Status windowsFailure(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return systemFailure(ENOSPC);
        case ERROR_FILE_TOO_LARGE:
            return systemFailure(EFBIG);
        case ERROR_ACCESS_DENIED:
            return systemFailure(EACCES);
        case ERROR_WRITE_PROTECT:
            return systemFailure(EROFS);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return systemFailure(ENOENT);
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
            return systemFailure(EPIPE);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Status::failure(ErrorKind::OutputOpenElsewhere, qt_error_string(int(error)));
        default:
            break;
    }
    const QString reason = qt_error_string(int(error));
    return Status::failure(ErrorKind::CannotWrite, reason, reason);
}

// A file opened by CreateFileW as a QFile, which then owns the handle.
// Unbuffered: pieces are large, and a failed write reports its cause at once
// instead of in a flush that nobody checks.
std::unique_ptr<QFile> fileOf(HANDLE handle, Status* failure) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        *failure = systemFailure(EMFILE);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return file;
    *failure = Status::failure(ErrorKind::CannotWrite, file->errorString());
    _close(fd);
    return nullptr;
}

// Creates a new file named `prefix` + a random part + ".tmp", for `access`,
// shared with nobody.
HANDLE createUniqueFile(const std::wstring& prefix, DWORD access, DWORD flags, Status* failure) {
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
    *failure = windowsFailure(GetLastError());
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

// The earlier file's access rules (its DACL, protected from the folder's or
// not) and attributes given to the new one through its own handle, as
// ReplaceFileW gives them, but without closing the handle first (which would
// leave a name behind if the process died then). The read-only flag is the
// mode's, kept apart. Failing to give the rules fails the save: the new file
// would have the folder's, which may let in whom the earlier one kept out.
Status keepSecurity(const std::wstring& target, DWORD attributes, HANDLE handle) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got =
        GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor);
    if (got == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        const bool isProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                                 (control & SE_DACL_PROTECTED) != 0;
        const DWORD set = SetSecurityInfo(
            handle, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION),
            nullptr, nullptr, dacl, nullptr);
        LocalFree(descriptor);
        if (set != ERROR_SUCCESS)
            return windowsFailure(set);
    }
    FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
    basic.FileAttributes =
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
        FILE_ATTRIBUTE_NORMAL;
    if (basic.FileAttributes != FILE_ATTRIBUTE_NORMAL)
        basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_NORMAL);
    if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic))
        return windowsFailure(GetLastError());
    return Status();
}

// Written under a hidden name that the system deletes when the handle
// closes, however the process ends; on commit the deletion is called off and
// the file renamed over the target through the same handle, so no other
// program can slip in between.
class WindowsPendingFile : public PendingFile {
public:
    WindowsPendingFile(HANDLE handle, std::unique_ptr<QFile> file, QString path,
                       std::wstring target)
        : handle_(handle),
          file_(std::move(file)),
          path_(std::move(path)),
          target_(std::move(target)) {}
    QFileDevice& device() override { return *file_; }

    Status commit() override {
        // A replaced workbook keeps its mode, a read-only one included. The
        // "User" flags say what this process may do, not the mode.
        const auto modeOf = [](const QString& file) {
            return QFile::permissions(file) &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        const QFileDevice::Permissions earlierMode =
            QFileInfo::exists(path_) ? modeOf(path_) : QFileDevice::Permissions();
        if (!FlushFileBuffers(handle_) || !markForDeletion(handle_, false)) {
            const DWORD error = GetLastError();
            markForDeletion(handle_, true);
            return windowsFailure(error);
        }
        const DWORD nameBytes = DWORD(target_.size() * sizeof(wchar_t));
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = nameBytes;
        std::copy(target_.begin(), target_.end(), rename->FileName);
        // Windows refuses to rename over a read-only file, which on other
        // systems is up to the folder: the flag goes for the rename and comes
        // back on the new file (below), or on the old one if the rename fails.
        const DWORD attributes = GetFileAttributesW(target_.c_str());
        const bool readOnly =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (const Status kept = keepSecurity(target_, attributes, handle_); !kept.ok()) {
                markForDeletion(handle_, true);
                return kept;
            }
        }
        if (readOnly)
            SetFileAttributesW(target_.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        if (!SetFileInformationByHandle(handle_, FileRenameInfo, rename, DWORD(buffer.size()))) {
            const DWORD error = GetLastError();
            markForDeletion(handle_, true);
            if (readOnly)
                SetFileAttributesW(target_.c_str(), attributes);
            // The pending file was made in that folder, so a refusal is the
            // target's: another program holds it open, even one that shares
            // its deletion.
            if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
                attributes != INVALID_FILE_ATTRIBUTES)
                return Status::failure(ErrorKind::OutputOpenElsewhere, qt_error_string(int(error)));
            return windowsFailure(error);
        }
        file_->close();
        if (earlierMode && modeOf(path_) != earlierMode)
            QFile::setPermissions(path_, earlierMode);
        return Status();
    }

private:
    HANDLE handle_;
    std::unique_ptr<QFile> file_;
    QString path_;
    std::wstring target_;
};

}  // namespace

std::unique_ptr<PendingFile> openPendingFile(const QString& path, Status* failure) {
    const QFileInfo info(path);
    const std::wstring target = longPath(info.absoluteFilePath());
    HANDLE handle = createUniqueFile(longPath(info.absolutePath()) + L"\\.harvelo-save-",
                                     GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                                     FILE_ATTRIBUTE_NORMAL, failure);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!markForDeletion(handle, true)) {
        *failure = windowsFailure(GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    std::unique_ptr<QFile> file = fileOf(handle, failure);
    if (!file)
        return nullptr;
    return std::make_unique<WindowsPendingFile>(handle, std::move(file), info.absoluteFilePath(),
                                                target);
}

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, Status* failure) {
    // Windows has no file without a name; the nearest is one the system
    // deletes when its last handle closes, which a killed process's handles
    // do too. Nobody else may open it meanwhile.
    HANDLE handle = createUniqueFile(
        longPath(folder) + L"\\.harvelo-", GENERIC_READ | GENERIC_WRITE,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, failure);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return fileOf(handle, failure);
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

namespace {

// What NtQueryInformationFile gives for FileAccessInformation (8): the
// access the handle was opened with.
struct AccessInformation {
    ACCESS_MASK accessFlags;
};
constexpr int kFileAccessInformation = 8;

using QueryInformationFile = NTSTATUS(WINAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                               FILE_INFORMATION_CLASS);

}  // namespace

bool isAppending(const QFileDevice& file) {
    // A handle that may append but not write anywhere else.
    const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (!query || handle == INVALID_HANDLE_VALUE)
        return false;
    IO_STATUS_BLOCK io = {};
    AccessInformation access = {};
    if (query(handle, &io, &access, sizeof access,
              static_cast<FILE_INFORMATION_CLASS>(kFileAccessInformation)) != 0)
        return false;
    return (access.accessFlags & FILE_APPEND_DATA) && !(access.accessFlags & FILE_WRITE_DATA);
}

Status syncToDisk(QFileDevice& file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE || FlushFileBuffers(handle))
        return Status();
    const DWORD error = GetLastError();
    // A console or a pipe has nothing to sync.
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION)
        return Status();
    return windowsFailure(error);
}

qint64 freeBytes(const QString& folder) {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(longPath(folder).c_str(), &available, nullptr, nullptr))
        return -1;
    return qint64(available.QuadPart);
}

// Not asked on Windows: the rows stay beside the workbook.
bool sameFileSystem(const QString&, const QString&) {
    return true;
}

const char* tempFolderVariable() {
    return "TMP";
}

}  // namespace harvelo::xlsx
