#include "xlsx/filesystem.h"

#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace xlsx {

std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, QString* why) {
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        auto file = std::make_unique<QFile>();
        // Unbuffered: pieces are large, and a failed write reports its cause at once.
        if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle))
            return file;
        ::close(fd);
    }
#endif
    // Elsewhere the file gets a hidden name that is removed at once (and,
    // where even that is refused, when the file is closed).
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.harvelo-XXXXXX"));
    if (!file->open()) {
        *why = file->errorString();
        return nullptr;
    }
    if (QFile::remove(file->fileName()))
        file->setAutoRemove(false);
    return file;
}

namespace {

// Qt makes the file without a name where the system can (O_TMPFILE) and
// links it over the target on commit.
class SavePendingFile : public PendingFile {
public:
    explicit SavePendingFile(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::WriteOnly); }
    QFileDevice& device() override { return file_; }
    bool commit(QString* why) override {
        if (file_.commit())
            return true;
        *why = file_.errorString();
        return false;
    }

private:
    QSaveFile file_;
};

}  // namespace

std::unique_ptr<PendingFile> openPendingFile(const QString& path, QString* why) {
    auto file = std::make_unique<SavePendingFile>(path);
    if (file->open())
        return file;
    *why = file->device().errorString();
    return nullptr;
}

bool isOpenElsewhere(const QString&) {
    return false;  // an open file never stops a rename over it here
}

}  // namespace xlsx
