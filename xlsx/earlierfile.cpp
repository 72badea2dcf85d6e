#include "xlsx/earlierfile.h"

#include "common/messages.h"

#include <QFile>
#include <QFileInfo>

namespace harvelo::xlsx {

namespace {

Status notAWorkbook() {
    return Status::failure(ErrorKind::CannotWrite,
                           Messages::tr("it exists and is not a workbook; it was not replaced"));
}

Status unreadable(const QFile& file) {
    return Status::failure(ErrorKind::CannotWrite,
                           Messages::tr("it exists and cannot be read to tell whether it is a "
                                        "workbook (%1); it was not replaced")
                               .arg(file.errorString()));
}

}  // namespace

Status mayReplace(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return Status();
    // A device, a named pipe or a socket is never opened: reading one could
    // wait for ever or take what is meant for someone else.
    if (!info.isFile())
        return notAWorkbook();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Gone in the meantime: nothing is lost by writing there.
        if (!QFileInfo::exists(path))
            return Status();
        return unreadable(file);
    }
    // A zip package starts with a local file header, or, when it holds no
    // part at all, with its end record.
    char head[4] = {};
    const qint64 got = file.read(head, sizeof head);
    if (got == 0)
        return Status();
    if (got == 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return Status();
    if (got < 0)
        return unreadable(file);
    return notAWorkbook();
}

}  // namespace harvelo::xlsx
