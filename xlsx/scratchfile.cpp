#include "xlsx/scratchfile.h"

#include "xlsx/devicewrite.h"

#include <QDir>
#include <QTemporaryFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace xlsx {

ScratchFile::ScratchFile(const QString& folder) : folder_(folder) {
    int namelessError = 0;  // why a nameless file was refused, where one was tried
#if defined(Q_OS_LINUX) && defined(O_TMPFILE)
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        auto file = std::make_unique<QFile>();
        // Unbuffered: pieces are large, and a failed write reports its cause at once.
        if (file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle)) {
            file_ = std::move(file);
            return;
        }
        ::close(fd);
    } else {
        namelessError = errno;
    }
#endif
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.harvelo-XXXXXX"));
    if (!file->open()) {
        // The system's own reason, from whichever attempt names one.
        FailureCode code = failureFromSystemError(errno);
        if (code == FailureCode::CannotWrite && namelessError != 0)
            code = failureFromSystemError(namelessError);
        status_ = Status::failure(code,
                                  QStringLiteral("cannot create a working file in \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(folder), file->errorString()),
                                  file->errorString());
        return;
    }
    // Where the system allows removing an open file, its name goes now.
    if (QFile::remove(file->fileName()))
        file->setAutoRemove(false);
    file_ = std::move(file);
}

ScratchFile::~ScratchFile() = default;

}  // namespace xlsx
