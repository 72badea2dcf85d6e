#include "xlsx/scratchfile.h"

#include "xlsx/devicewrite.h"
#include "xlsx/filesystem.h"

#include "common/messages.h"

#include <QDir>

#include <cerrno>

using harvelo::Messages;

namespace xlsx {

ScratchFile::ScratchFile(const QString& folder) : folder_(folder) {
    QString why;
    file_ = openNamelessFile(folder, &why);
    if (!file_) {
        // The system's own reason, where it gives a number for it.
        const FailureCode code = failureFromSystemError(errno);
        status_ = Status::failure(code,
                                  Messages::tr("cannot create a working file in \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(folder), why),
                                  why);
    }
}

ScratchFile::~ScratchFile() = default;

}  // namespace xlsx
