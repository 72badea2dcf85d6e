#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

// Where Windows and POSIX file systems differ. Each function has one file per
// platform, chosen by the build: filesystem_posix.cpp, filesystem_win.cpp.
namespace xlsx {

// A file without a name that anyone could open, in `folder`, that the system
// removes when the process ends however it ends. Null, with `why` set, when
// the folder cannot hold one.
std::unique_ptr<QFileDevice> openNamelessFile(const QString& folder, QString* why);

// The file a workbook is written into before it replaces the one at its
// path, all at once and only when complete (the approach of QSaveFile).
// Until then no half-written file can remain: if the process dies, the
// system removes it.
class PendingFile {
public:
    virtual ~PendingFile() = default;
    virtual QFileDevice& device() = 0;
    // Puts what was written in place of the target; false, with `why` set and
    // the target untouched, when that cannot be done.
    virtual bool commit(QString* why) = 0;
};

// A pending file for `path`, in its folder; null, with `why` set, when it
// cannot be made there.
std::unique_ptr<PendingFile> openPendingFile(const QString& path, QString* why);

// Whether another program holds the existing file at `path` open in a way
// that forbids replacing it (as Excel does with the workbook it shows).
bool isOpenElsewhere(const QString& path);

}  // namespace xlsx
