#pragma once

#include "xlsx/status.h"

#include <QFileDevice>
#include <QString>

#include <memory>

// Where Windows and POSIX file systems differ. Each function has one file per
// platform, chosen by the build: filesystem_posix.cpp, filesystem_win.cpp.
// Failures carry the system's own reason ("No space left on device"), taken
// from its error number (errno, or a Windows error code).
namespace harvelo::xlsx {

// A file without a name that anyone could open, in `folder`, that the system
// removes when the process ends however it ends. Unbuffered, so that every
// write is checked as it happens. Null, with `failure` set, when the folder
// cannot hold one.
std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, Status* failure);

// The file a workbook is written into before it replaces the one at its
// path, all at once and only when complete (the approach of QSaveFile, but
// unbuffered, so that no write waits for the commit to fail unseen). Until
// then no half-written file can remain: if the process dies, the system
// removes it (or, where the system cannot, the destructor does).
class PendingFile {
public:
    virtual ~PendingFile() = default;
    virtual QFileDevice& device() = 0;
    // Makes what was written durable (synced to the disk) and puts it in place
    // of the target, with the earlier file's mode (and, where the system
    // allows, its owner and group). On failure the target is untouched and
    // the pending file gone.
    virtual Status commit() = 0;
};

// A pending file for `path`, in its folder (a symbolic link at `path` is
// followed, so that the file it names is replaced); null, with `failure`
// set, when it cannot be made there.
std::unique_ptr<PendingFile> openPendingFile(const QString& path, Status* failure);

// Whether another program holds the existing file at `path` open in a way
// that forbids replacing it (as Excel does with the workbook it shows).
bool isOpenElsewhere(const QString& path);

// Whether `file` (standard output, say) was opened for appending: every
// write then goes to its end, whatever seek came before.
bool isAppending(const QFileDevice& file);

// Syncs what was written to `file` to its disk, so that a failure the disk
// reports late (a network share, a full thin volume) is seen here. A file
// that cannot be synced (a pipe, a terminal) is not a failure.
Status syncToDisk(QFileDevice& file);

// The room left for us in `folder`'s file system, in bytes; -1 when the
// system does not say.
qint64 freeBytes(const QString& folder);

// Whether two folders lie on one file system (one disk's room); true when
// the system does not say, so that nothing is moved on a guess.
bool sameFileSystem(const QString& a, const QString& b);

// The environment variable that names the temp folder: TMPDIR, or on
// Windows TMP (the first that GetTempPath looks at).
const char* tempFolderVariable();

}  // namespace harvelo::xlsx
