#include "common/filenames.h"
#include "common/windowspath.h"
#include "core/fileidentity.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace harvelo {

namespace {

// What Windows says a file is: its volume's serial number and its index on
// that volume, the same whatever the spelling (a short 8.3 name, another
// drive letter or a share leading to the same folder, another letter case).
struct Identity {
    bool known = false;
    bool missing = false;  // the system says nothing is there (rather than that it cannot tell)
    bool held = false;     // another program holds it open and lets nobody in
    DWORD error = 0;       // why it cannot tell
    DWORD volume = 0;
    quint64 index = 0;
    bool operator==(const Identity& other) const {
        return known && other.known && volume == other.volume && index == other.index;
    }
};

Identity identityOf(const QString& path) {
    // No access asked, only what describes it; a folder needs backup semantics.
    HANDLE handle = CreateFileW(windowsLongPath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        Identity none;
        // A name no file can have (what?.xlsx) has nothing there either.
        none.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       (error == ERROR_INVALID_NAME && !fileNameProblem(path).isEmpty());
        none.held = error == ERROR_SHARING_VIOLATION;
        none.error = error;
        return none;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool found = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!found)
        return {};
    Identity identity;
    identity.known = true;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = quint64(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return identity;
}

// Names as Windows' file systems compare them: without regard to case.
bool sameName(const QString& a, const QString& b) {
    return CompareStringOrdinal(reinterpret_cast<LPCWCH>(a.utf16()), a.size(),
                                reinterpret_cast<LPCWCH>(b.utf16()), b.size(), TRUE) == CSTR_EQUAL;
}

}  // namespace

Sameness sameFile(const QString& a, const QString& b, QString* why) {
    const Identity first = identityOf(a);
    const Identity second = identityOf(b);
    if (first.known && second.known)
        return first == second ? Sameness::Same : Sameness::Different;
    // A file that nobody may open is not one this run reads; its save
    // reports it open in another program.
    if (first.held || second.held)
        return Sameness::Different;
    // A spelling Windows cannot open for its identity, though something may
    // be there: nobody can say it is another file.
    for (const Identity& side : {first, second}) {
        if (!side.known && !side.missing) {
            if (why)
                *why = qt_error_string(int(side.error));
            return Sameness::Unknown;
        }
    }
    if (first.known || second.known)
        return Sameness::Different;
    // Neither exists yet: the same name in the same folder. A folder that
    // does not exist either is compared by its spelling.
    const QFileInfo infoA(pathFromArgument(a));
    const QFileInfo infoB(pathFromArgument(b));
    const Identity folderA = identityOf(infoA.absolutePath());
    const Identity folderB = identityOf(infoB.absolutePath());
    const bool sameFolder = folderA.known || folderB.known
                                ? folderA == folderB
                                : sameName(QDir::cleanPath(infoA.absolutePath()),
                                           QDir::cleanPath(infoB.absolutePath()));
    return sameFolder && sameName(infoA.fileName(), infoB.fileName()) ? Sameness::Same
                                                                      : Sameness::Different;
}

}  // namespace harvelo
