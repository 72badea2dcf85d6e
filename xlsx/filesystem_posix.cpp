#include "common/messages.h"
#include "common/savestate.h"
#include "common/testpause.h"
#include "common/workingfiles.h"
#include "xlsx/devicewrite.h"
#include "xlsx/filesystem.h"
#include "xlsx/metadatacopy.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace harvelo::xlsx {

namespace {

// A file of ours as a QFile, which then owns the descriptor. Unbuffered:
// pieces are large, and a failed write reports its cause at once instead of
// in a flush that nobody checks.
std::unique_ptr<QFile> fileOn(int fd, Status* failure) {
    auto file = std::make_unique<QFile>();
    if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return file;
    ::close(fd);
    *failure = Status::failure(ErrorKind::CannotWrite, file->errorString());
    return nullptr;
}

QByteArray randomName(const QByteArray& prefix) {
    return prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A new file under a random hidden name starting with `prefix`; -1 with errno
// set when none can be made.
int createHidden(const QByteArray& prefix, mode_t mode, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = randomName(prefix);
        const int fd = ::open(name->constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A file in `folder` that has no name (O_TMPFILE), where the system and the
// file system have them; -1 otherwise. The test setting
// HARVELO_TEST_NO_TMPFILE=1 takes them away, as exFAT or a network share
// would.
int createNameless(const QByteArray& folder, mode_t mode) {
#ifdef O_TMPFILE
    static const bool withheld = qEnvironmentVariableIntValue("HARVELO_TEST_NO_TMPFILE") == 1;
    if (withheld) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    static_cast<void>(folder);
    static_cast<void>(mode);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// The folder and the name of a path, in the system's bytes.
void splitPath(QByteArray path, QByteArray* folder, QByteArray* name) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const int slash = path.lastIndexOf('/');
    *folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    *name = path.mid(slash + 1);
}

// The file a path names as the system reaches it: its folder resolved by
// the system (symbolic links first, then ".."; never "lnk/.." read as
// text), and a symbolic link at its end followed (as QSaveFile does), so
// that saving through a link replaces the file, not the link. Kept in the
// system's bytes, so that a folder whose name is not UTF-8 is still
// reached. Empty, with errno set, when a folder is missing or the links
// make a loop.
QByteArray resolvedTarget(QByteArray path, QByteArray* resolvedFolder) {
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray folder, name;
        splitPath(path, &folder, &name);
        char resolved[PATH_MAX];
        if (::realpath(folder.constData(), resolved) == nullptr)
            return QByteArray();
        *resolvedFolder = resolved;
        const QByteArray full =
            (resolvedFolder->endsWith('/') ? *resolvedFolder : *resolvedFolder + '/') + name;
        char link[PATH_MAX];
        const ssize_t size = ::readlink(full.constData(), link, sizeof link);
        if (size < 0)
            return errno == EINVAL || errno == ENOENT ? full : QByteArray();
        const QByteArray target(link, int(size));
        path = target.startsWith('/') ? target : *resolvedFolder + '/' + target;
    }
    errno = ELOOP;
    return QByteArray();
}

// Why the file at `target` cannot be replaced by us in `folder`, found
// before the work: a folder with its sticky bit set (as /tmp has) lets only
// the owner of a file, or of the folder, replace it.
Status stickyFolderProblem(const QByteArray& folder, const QByteArray& target) {
    struct stat folderInfo = {};
    struct stat targetInfo = {};
    const uid_t self = ::geteuid();
    if (self == 0 || ::stat(folder.constData(), &folderInfo) != 0 ||
        (folderInfo.st_mode & S_ISVTX) == 0 || folderInfo.st_uid == self ||
        ::lstat(target.constData(), &targetInfo) != 0 || targetInfo.st_uid == self)
        return Status();
    return Status::failure(
        ErrorKind::CannotWrite,
        harvelo::Messages::tr("the file belongs to another user and its folder is shared "
                              "(its sticky bit is set, as in /tmp), so only that user may "
                              "replace it; choose another name"));
}

class PosixPendingFile final : public PendingFile {
public:
    PosixPendingFile(QByteArray target, QByteArray folder, std::unique_ptr<QFile> file,
                     QByteArray name)
        : target_(std::move(target)), folder_(std::move(folder)), file_(std::move(file)) {
        setName(std::move(name));
    }
    ~PosixPendingFile() override { removeName(); }
    QFileDevice& device() override { return *file_; }

    Status commit() override {
        const int fd = file_->handle();
        // What the writer wrote ends where it stands; the file must hold
        // exactly that much before it may take the target's place (a file
        // system that lost a write says so only here).
        const qint64 written = file_->pos();
        if (const Status kept = keepMetadata(fd); !kept.ok())
            return kept;
        // Every byte on the disk before the file takes the target's place:
        // a failure the disk reports late is still ours to report.
        if (::fsync(fd) != 0)
            return systemFailure(errno);
        struct stat now = {};
        if (::fstat(fd, &now) != 0)
            return systemFailure(errno);
        if (qint64(now.st_size) != written)
            return Status::failure(
                ErrorKind::CannotWrite,
                harvelo::Messages::tr("the file system kept %1 of the %2 bytes written")
                    .arg(qint64(now.st_size))
                    .arg(written));
        if (name_.isEmpty()) {
            // A nameless file gets a hidden name to be renamed from.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                setName(randomName(folder_ + "/.harvelo-save-"));
                error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name_.constData(),
                                 AT_SYMLINK_FOLLOW) == 0
                            ? 0
                            : errno;
                if (error != 0)
                    forgetName();
            }
            if (error != 0)
                return systemFailure(error);
        }
        harvelo::pauseForTest("commit");
        // From here a request to stop waits for the front end's report: the
        // workbook may take its place at any moment.
        harvelo::holdStops();
        if (::rename(name_.constData(), target_.constData()) != 0) {
            const int error = errno;
            removeName();
            // Nothing took the target's place: a stop that came meanwhile
            // ends the run as any other.
            if (const int signal = harvelo::releaseStops(); signal != 0)
                ::raise(signal);
            if (const Status sticky = stickyFolderProblem(folder_, target_); !sticky.ok())
                return sticky;
            return systemFailure(error);
        }
        forgetName();
        harvelo::pauseForTest("renamed");
        // The rename lasts once the folder is synced; a file system that
        // cannot sync a folder still has the whole workbook in place, and no
        // failure here could undo it.
        const int folder = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        file_->close();
        return Status();
    }

private:
    // A replaced workbook keeps its owner and group where the system lets us
    // give them (root keeps both, a member of the group keeps the group), its
    // mode, a read-only one included, and its extended attributes, its ACL
    // among them, as "cp -a" keeps them. Set on the file before it is
    // renamed, so that nobody sees it otherwise. What cannot be kept never
    // leaves it wider open than the earlier file was.
    Status keepMetadata(int fd) const {
        struct stat earlier = {};
        struct stat now = {};
        if (::stat(target_.constData(), &earlier) != 0) {
            if (errno == ENOENT)
                return Status();  // a new file: the mode the umask leaves
            return systemFailure(errno);
        }
        if (!S_ISREG(earlier.st_mode))
            return Status();
        if (::fstat(fd, &now) != 0)
            return systemFailure(errno);
        if (now.st_uid != earlier.st_uid || now.st_gid != earlier.st_gid) {
            if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0 &&
                ::fchown(fd, uid_t(-1), earlier.st_gid) != 0) {
                // Another user's file becomes ours, as with any atomic save.
            }
        }
        return copyMetadata(target_, fd, earlier.st_mode & 07777);
    }

    void setName(QByteArray name) {
        name_ = std::move(name);
        if (!name_.isEmpty())
            slot_ = harvelo::rememberWorkingFile(name_);
    }
    // The name is gone (renamed into place): nothing to remove any more.
    void forgetName() {
        harvelo::forgetWorkingFile(slot_);
        slot_ = -1;
        name_.clear();
    }
    void removeName() {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
        forgetName();
    }

    QByteArray target_;
    QByteArray folder_;
    std::unique_ptr<QFile> file_;
    QByteArray name_;  // the hidden name while the file has one
    int slot_ = -1;    // where the signal handlers find it
};

}  // namespace

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, Status* failure) {
    const QByteArray path = QFile::encodeName(folder);
    int fd = createNameless(path, 0600);
    if (fd < 0) {
        // Where there are no nameless files, a hidden name removed at once
        // (and by the signal handlers, should one come in between).
        QByteArray name;
        fd = createHidden(path + "/.harvelo-", 0600, &name);
        if (fd >= 0) {
            const int slot = harvelo::rememberWorkingFile(name);
            const int removed = ::unlink(name.constData());
            const int error = errno;
            harvelo::forgetWorkingFile(slot);
            if (removed != 0) {
                ::close(fd);
                *failure = systemFailure(error);
                return nullptr;
            }
        }
    }
    if (fd < 0) {
        *failure = systemFailure(errno);
        return nullptr;
    }
    return fileOn(fd, failure);
}

std::unique_ptr<PendingFile> openPendingFile(const QString& path, Status* failure) {
    QByteArray folder;
    const QByteArray target = resolvedTarget(QFile::encodeName(path), &folder);
    if (target.isEmpty()) {
        *failure = systemFailure(errno);
        return nullptr;
    }
    if (const Status sticky = stickyFolderProblem(folder, target); !sticky.ok()) {
        *failure = sticky;
        return nullptr;
    }
    // Nameless where it can be linked later (through /proc); otherwise a
    // hidden name, which the destructor removes if the save fails.
    QByteArray name;
    int early = -1;
    int fd = ::access("/proc/self/fd", X_OK) == 0 ? createNameless(folder, 0666) : -1;
    if (fd < 0) {
        fd = createHidden(folder + "/.harvelo-save-", 0666, &name);
        // Remembered at once: a stop before the pending file holds it must
        // not leave it.
        if (fd >= 0)
            early = harvelo::rememberWorkingFile(name);
    }
    if (fd < 0) {
        *failure = systemFailure(errno);
        return nullptr;
    }
    std::unique_ptr<PendingFile> pending;
    if (std::unique_ptr<QFile> file = fileOn(fd, failure))
        pending = std::make_unique<PosixPendingFile>(target, folder, std::move(file), name);
    else if (!name.isEmpty())
        ::unlink(name.constData());
    harvelo::forgetWorkingFile(early);  // the pending file remembers it now
    return pending;
}

bool isOpenElsewhere(const QString&) {
    return false;  // an open file never stops a rename over it here
}

bool isAppending(const QFileDevice& file) {
    const int flags = ::fcntl(file.handle(), F_GETFL);
    return flags >= 0 && (flags & O_APPEND) != 0;
}

Status syncToDisk(QFileDevice& file) {
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP)
        return Status();
    return systemFailure(errno);
}

qint64 freeBytes(const QString& folder) {
    struct statvfs room = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return -1;
    return qint64(room.f_bavail) * qint64(room.f_frsize);
}

bool sameFileSystem(const QString& a, const QString& b) {
    struct stat first = {}, second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) != 0 ||
           ::stat(QFile::encodeName(b).constData(), &second) != 0 || first.st_dev == second.st_dev;
}

const char* tempFolderVariable() {
    return "TMPDIR";
}

}  // namespace harvelo::xlsx
