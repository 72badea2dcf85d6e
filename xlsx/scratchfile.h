#pragma once

#include "xlsx/status.h"

#include <QFile>
#include <QString>

#include <memory>

namespace harvelo::xlsx {

// A working file without a name, in a given folder: it disappears with the
// process however that ends, so nothing is ever left behind (see
// openNamelessFile for how each system does it).
class ScratchFile {
public:
    // Opens one in `folder`; check status().
    explicit ScratchFile(const QString& folder);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const Status& status() const { return status_; }
    QFileDevice& device() { return *file_; }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    std::unique_ptr<QFileDevice> file_;
    Status status_;
};

}  // namespace harvelo::xlsx
