/*
 * Opens the nameless working file at construction and keeps any failure as a status, to be checked
 * before device(), which dereferences a null pointer otherwise.
 */
#include "xlsx/scratchfile.h"

#include "common/messages.h"
#include "xlsx/filesystem.h"

#include <QDir>

namespace harvelo::xlsx {

ScratchFile::ScratchFile(const QString& folder) : folder_(folder) {
    Status failure;
    file_ = openNamelessFile(folder, &failure);
    if (!file_) {
        // Keeps the error's code, but wraps its reason in a message naming the folder.
        status_ = Status::failure(failure.code(),
                                  Messages::tr("cannot create a working file in \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(folder), failure.reason()),
                                  failure.reason());
    }
}

ScratchFile::~ScratchFile() = default;

}  // namespace harvelo::xlsx
