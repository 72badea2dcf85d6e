#include "xlsx/filesystem.h"

#include "xlsx/devicewrite.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xlsx {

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
// file system have them; -1 otherwise.
int createNameless(const QByteArray& folder, mode_t mode) {
#ifdef O_TMPFILE
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    static_cast<void>(folder);
    static_cast<void>(mode);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// The file a path names once its symbolic links are followed (as QSaveFile
// does), so that saving through a link replaces the file, not the link.
QString linkedTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path).absoluteFilePath() : info.absoluteFilePath();
}

class PosixPendingFile final : public PendingFile {
public:
    PosixPendingFile(QByteArray target, QByteArray folder, std::unique_ptr<QFile> file,
                     QByteArray name)
        : target_(std::move(target)),
          folder_(std::move(folder)),
          file_(std::move(file)),
          name_(std::move(name)) {}
    ~PosixPendingFile() override {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    QFileDevice& device() override { return *file_; }

    Status commit() override {
        const int fd = file_->handle();
        keepOwnerAndMode(fd);
        // Every byte on the disk before the file takes the target's place:
        // a failure the disk reports late is still ours to report.
        if (::fsync(fd) != 0)
            return systemFailure(errno);
        if (name_.isEmpty()) {
            // A nameless file gets a hidden name to be renamed from.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            QByteArray name;
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                name = randomName(folder_ + "/.harvelo-save-");
                error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                                 AT_SYMLINK_FOLLOW) == 0
                            ? 0
                            : errno;
            }
            if (error != 0)
                return systemFailure(error);
            name_ = name;
        }
        if (::rename(name_.constData(), target_.constData()) != 0)
            return systemFailure(errno);  // the destructor removes the hidden name
        name_.clear();
        // The rename lasts once the folder is synced; a file system that
        // cannot sync a folder still has the whole workbook in place.
        const int folder = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        file_->close();
        return Status();
    }

private:
    // A replaced workbook keeps its mode, a read-only one included, and its
    // owner and group where the system lets us give them (root keeps both, a
    // member of the group keeps the group). Set on the file before it is
    // renamed, so that nobody sees it otherwise.
    void keepOwnerAndMode(int fd) const {
        struct stat earlier = {};
        struct stat now = {};
        if (::stat(target_.constData(), &earlier) != 0 || !S_ISREG(earlier.st_mode) ||
            ::fstat(fd, &now) != 0)
            return;  // a new file: the mode the umask leaves
        if (now.st_uid != earlier.st_uid || now.st_gid != earlier.st_gid) {
            if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0 &&
                ::fchown(fd, uid_t(-1), earlier.st_gid) != 0) {
                // Another user's file becomes ours, as with any atomic save.
            }
        }
        // After fchown, which clears the set-user-ID bits.
        if (::fchmod(fd, earlier.st_mode & 07777) != 0) {
            // Our own file always takes its mode; another's keeps ours.
        }
    }

    QByteArray target_;
    QByteArray folder_;
    std::unique_ptr<QFile> file_;
    QByteArray name_;  // the hidden name while the file has one
};

}  // namespace

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, Status* failure) {
    const QByteArray path = QFile::encodeName(folder);
    int fd = createNameless(path, 0600);
    if (fd < 0) {
        // Where there are no nameless files, a hidden name removed at once.
        QByteArray name;
        fd = createHidden(path + "/.harvelo-", 0600, &name);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    if (fd < 0) {
        *failure = systemFailure(errno);
        return nullptr;
    }
    return fileOn(fd, failure);
}

std::unique_ptr<PendingFile> openPendingFile(const QString& path, Status* failure) {
    const QString target = linkedTarget(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    // Nameless where it can be linked later (through /proc); otherwise a
    // hidden name, which the destructor removes if the save fails.
    QByteArray name;
    int fd = ::access("/proc/self/fd", X_OK) == 0 ? createNameless(folder, 0666) : -1;
    if (fd < 0)
        fd = createHidden(folder + "/.harvelo-save-", 0666, &name);
    if (fd < 0) {
        *failure = systemFailure(errno);
        return nullptr;
    }
    std::unique_ptr<QFile> file = fileOn(fd, failure);
    if (!file) {
        if (!name.isEmpty())
            ::unlink(name.constData());
        return nullptr;
    }
    return std::make_unique<PosixPendingFile>(QFile::encodeName(target), folder, std::move(file),
                                              name);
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

const char* tempFolderVariable() {
    return "TMPDIR";
}

}  // namespace xlsx
