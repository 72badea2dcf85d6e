#include "xlsx/scratchfile.h"

#include "xlsx/filesystem.h"

#include <QDir>

namespace xlsx {

ScratchFile::ScratchFile(const QString& folder) : folder_(folder) {
    QString why;
    file_ = openNamelessFile(folder, &why);
    if (!file_) {
        status_ = Status::failure(QStringLiteral("cannot create a working file in \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(folder), why));
    }
}

ScratchFile::~ScratchFile() = default;

}  // namespace xlsx
