#include "xlsx/filesystem.h"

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

bool isOpenElsewhere(const QString&) {
    return false;  // an open file never stops a rename over it here
}

QString reservedDeviceName(const QString&) {
    return QString();
}

}  // namespace xlsx
