#include "xlsx/workbookwriter.h"

#include "common/filenames.h"
#include "common/messages.h"
#include "common/sheetnames.h"
#include "common/sourcedate.h"
#include "common/systemerror.h"
#include "common/threads.h"
#include "xlsx/backgroundrowsink.h"
#include "xlsx/devicewrite.h"
#include "xlsx/earlierfile.h"
#include "xlsx/filesystem.h"
#include "xlsx/packageparts.h"
#include "xlsx/scratchfile.h"
#include "xlsx/sheetstream.h"
#include "xlsx/zipwriter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace harvelo::xlsx {

namespace {

Status cannotSave(const QString& path, const Status& why) {
    return why.prefixed(Messages::tr("cannot save \"%1\": ").arg(QDir::toNativeSeparators(path)));
}

Status cannotSave(const QString& path, ErrorKind code, const QString& why) {
    return cannotSave(path, Status::failure(code, why));
}

Status cannotRead(const QFileDevice& workingFile) {
    return Status::failure(
        ErrorKind::CannotWrite,
        Messages::tr("cannot read the working file: %1").arg(workingFile.errorString()),
        workingFile.errorString());
}

// A failure of the working files in the temp folder, which is named with
// the variable that chose it: nobody named it on the command line.
Status tempFolderFailure(ErrorKind code, const QString& reason) {
    const char* variable = tempFolderVariable();
    return Status::failure(
        code, Messages::tr("the temp folder \"%1\" (%2) cannot hold a working file: %3")
                  .arg(QDir::toNativeSeparators(qEnvironmentVariable(variable, QDir::tempPath())),
                       QLatin1String(variable), reason));
}

// The same where the folder itself is unfit: missing, a file, not ours to write.
Status unfitTempFolder(const QString& reason) {
    return tempFolderFailure(ErrorKind::CannotWrite,
                             Messages::tr("%1; set %2 to a folder you may write to")
                                 .arg(reason, QLatin1String(tempFolderVariable())));
}

// Whether a failure is the system's, so of the folder the file lies in.
bool isSystemFailure(const Status& status) {
    return status.code() != ErrorKind::Internal && status.code() != ErrorKind::OutOfMemory;
}

// What to do about it is the front end's to say (core/erroradvice.cpp).
QString openElsewhereMessage() {
    return Messages::tr("the file is open in another program (Excel?)");
}

}  // namespace

std::unique_ptr<WorkbookWriter> WorkbookWriter::create(const WriterOptions& options,
                                                       Status* status) {
    std::unique_ptr<WorkbookWriter> writer(new WorkbookWriter);
    // A folder that does not exist cannot be saved into either; that save
    // will say so, and until then the rows wait in the temp folder.
    const bool inTemp =
        options.scratchFolder.isEmpty() || !QFileInfo(options.scratchFolder).isDir();
    const QString folder = inTemp ? QDir::tempPath() : options.scratchFolder;
    // Qt gives no temp folder when TMPDIR names one that does not exist; the
    // working files would then land in the root folder.
    if (folder.isEmpty()) {
        if (status)
            *status = unfitTempFolder(Messages::tr("it does not exist"));
        return nullptr;
    }
    writer->scratchFolder_ = folder;
    writer->scratchInTemp_ = inTemp;
    writer->threads_ = options.threads > 0 ? options.threads : harvelo::usableProcessors();
    writer->deflateLevel_ = options.deflateLevel;
    if (const Status started = writer->startSheet(); !started.ok()) {
        if (status)
            *status =
                inTemp && isSystemFailure(started) ? unfitTempFolder(started.reason()) : started;
        return nullptr;
    }
    return writer;
}

WorkbookWriter::WorkbookWriter()
    : names_{harvelo::defaultSheetName(1)}, styles_(std::make_unique<NumberStyles>()) {}

WorkbookWriter::~WorkbookWriter() = default;

Status WorkbookWriter::startSheet() {
    sheet_ = std::make_unique<SheetStream>(scratchFolder_, threads_, deflateLevel_);
    if (!sheet_->status().ok()) {
        status_ = sheet_->status();
        sheet_.reset();
        return status_;
    }
    // Half the processors keep up with the requests; more threads than
    // processors would take turns with the converting thread, which bounds
    // the time (bench/HISTORY.md).
    background_ = std::make_unique<BackgroundRowSink>(*sheet_, *styles_, std::max(threads_ / 2, 1));
    return Status();
}

// Writes out the current sheet's rows and keeps what the package needs of it;
// its threads and buffers go.
Status WorkbookWriter::finishSheet() {
    if (!background_)
        return status_;
    status_ = ofScratch(background_->drain());
    background_.reset();
    if (status_.ok()) {
        finished_.emplace_back();
        status_ = ofScratch(sheet_->finish(finished_.back()));
    }
    sheet_.reset();
    return status_;
}

// A failure of the working files, which names the temp folder when they are
// there.
Status WorkbookWriter::ofScratch(const Status& status) const {
    if (!scratchInTemp_ || status.ok() || !isSystemFailure(status))
        return status;
    return tempFolderFailure(status.code(), status.reason());
}

Status WorkbookWriter::checkName(const QString& name, int index) const {
    QStringList others = names_;
    if (index < others.size())
        others.removeAt(index);
    const QString problem = harvelo::sheetNameProblem(name, others);
    return problem.isEmpty() ? Status() : Status::failure(problem);
}

Status WorkbookWriter::addSheet(const QString& name) {
    if (!background_)
        return status_.ok() ? Status::failure(QStringLiteral("the workbook was already written"))
                            : status_;
    if (const Status refused = checkName(name, names_.size()); !refused.ok())
        return refused;
    if (const Status status = finishSheet(); !status.ok())
        return status;
    names_ << name;
    return startSheet();
}

Status WorkbookWriter::renameSheet(int index, const QString& name) {
    if (index < 0 || index >= names_.size())
        return Status::failure(QStringLiteral("there is no sheet %1; the workbook has %2")
                                   .arg(index + 1)
                                   .arg(names_.size()));
    if (const Status refused = checkName(name, index); !refused.ok())
        return refused;
    names_[index] = name;
    return Status();
}

Status WorkbookWriter::writeRow(Row& row) {
    if (!background_)
        return status_.ok() ? Status::failure(QStringLiteral("the workbook was already written"))
                            : status_;
    status_ = ofScratch(background_->writeRow(row));
    if (!status_.ok())
        background_.reset();
    return status_;
}

QDateTime WorkbookWriter::creationTime() {
    return harvelo::sourceDateEpoch().time.value_or(QDateTime::currentDateTimeUtc());
}

Status WorkbookWriter::save(const QString& path, const QDateTime& created) {
    if (path.isEmpty())
        return Status::failure(Messages::tr("the path of the file to write is empty"));
    if (path == harvelo::standardOutputPath())
        return saveToStandardOutput(created);
    // Opening the target first catches a missing folder, a folder in the way
    // or a lack of permission before anything is written.
    const QFileInfo info(QDir::fromNativeSeparators(path));
    if (const QString problem = harvelo::fileNameProblem(path); !problem.isEmpty())
        return cannotSave(path, ErrorKind::CannotWrite, problem);
    // Where the system would only refuse the rename at the end (Windows),
    // a folder in the way is caught here too.
    if (info.isDir())
        return cannotSave(path, ErrorKind::CannotWrite,
                          Messages::tr("that is a folder, not a file"));
    // A workbook shown in Excel cannot be replaced: say so before the work
    // rather than after it.
    if (isOpenElsewhere(path))
        return cannotSave(path, ErrorKind::OutputOpenElsewhere, openElsewhereMessage());
    if (const Status earlier = mayReplace(info.filePath()); !earlier.ok())
        return cannotSave(path, earlier);
    Status failure;
    std::unique_ptr<PendingFile> target = openPendingFile(info.filePath(), &failure);
    if (!target) {
        // A loop of links, a shared folder: the reason says it all.
        if (failure.code() != ErrorKind::OutputFolderUnusable)
            return cannotSave(path, failure);
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        if (QFileInfo(info.absolutePath()).isFile()) {
            return cannotSave(path, ErrorKind::OutputFolderUnusable,
                              Messages::tr("\"%1\" is a file, not a folder").arg(folder));
        }
        if (!info.absoluteDir().exists()) {
            return cannotSave(path, ErrorKind::OutputFolderUnusable,
                              Messages::tr("the folder \"%1\" does not exist").arg(folder));
        }
        return cannotSave(path, failure);
    }
    // The rows first: a failure of theirs is of their working file, not of
    // the room the workbook needs.
    if (const Status rows = finishSheet(); !rows.ok())
        return cannotSave(path, rows);
    makeRoomFor(info.absolutePath());
    Status status = writePackage(target->device(), created);
    // Asked again before the commit: a file may have taken the path while
    // the rows were written.
    if (status.ok())
        status = mayReplace(info.filePath());
    if (status.ok())
        status = target->commit();
    status = withRoomNeeded(status);
    if (!status.ok()) {
        // It may have been opened while the rows were written.
        if (isOpenElsewhere(path))
            return cannotSave(path, ErrorKind::OutputOpenElsewhere, openElsewhereMessage());
        return cannotSave(path, status);
    }
    return Status();
}

// Where the workbook's folder has too little room for it beside the rows'
// working files, and the temp folder lies on another disk with room for
// them, the rows move there, giving their room to the workbook: a save then
// needs about the workbook's own size free, not twice it. Only then, so that
// otherwise no other disk fills and nothing is copied. Best effort: a move
// that fails leaves the rows where they were, for the save to try.
void WorkbookWriter::makeRoomFor(const QString& folder) {
    if (scratchInTemp_)
        return;
    qint64 rows = 0;
    for (const PackedSheet& sheet : finished_)
        rows += sheet.rows->device().size();
    const qint64 room = freeBytes(folder);
    if (room < 0 || room >= rows + (1 << 20))
        return;
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || sameFileSystem(temp, folder) || freeBytes(temp) < rows + (1 << 20))
        return;
    std::string buffer(1 << 20, '\0');
    for (PackedSheet& sheet : finished_) {
        auto moved = std::make_unique<ScratchFile>(temp);
        QFileDevice& from = sheet.rows->device();
        if (!moved->status().ok() || !from.seek(0))
            return;
        for (qint64 copied = 0; copied < from.size();) {
            const qint64 count = from.read(&buffer[0], qint64(buffer.size()));
            if (count <= 0 || !writeAll(moved->device(), buffer.data(), count))
                return;
            copied += count;
        }
        sheet.rows = std::move(moved);  // the old file closes, and its room is free again
    }
}

// A full disk says how much room the workbook needs: about its packed
// sheets and a margin for the other parts, since the rows' working files
// already have theirs.
Status WorkbookWriter::withRoomNeeded(const Status& status) const {
    if (status.ok() || status.reason() != harvelo::systemErrorText(ENOSPC))
        return status;
    qint64 bytes = 64 << 10;
    for (const PackedSheet& sheet : finished_)
        bytes += sheet.rows->device().size();
    // In tenths of a megabyte, rounded up.
    const QString megabytes = QString::number(double((bytes + 99999) / 100000) / 10, 'f', 1);
    const auto withRoom = [&megabytes](const QString& words) {
        return Messages::tr("%1; the workbook needs about %2 MB free in its folder")
            .arg(words, megabytes);
    };
    return Status::failure(status.code(), withRoom(status.message()), withRoom(status.reason()));
}

Status WorkbookWriter::saveTo(PendingFile& target, const QDateTime& created) {
    if (const Status status = saveTo(target.device(), created); !status.ok())
        return status;
    // The commit syncs and renames: only its success puts the workbook there.
    return target.commit();
}

Status WorkbookWriter::saveTo(QIODevice& device, const QDateTime& created) {
    // A sheet whose rows did not all reach its working file is never packed.
    if (const Status status = finishSheet(); !status.ok())
        return status;
    return writePackage(device, created);
}

Status WorkbookWriter::saveToStandardOutput(const QDateTime& created) {
    const auto failed = [](const Status& why) {
        return why.prefixed(Messages::tr("cannot write to standard output: "));
    };
    QFile out;
    if (!out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return failed(Status::failure(ErrorKind::CannotWrite, out.errorString()));
    // Only an empty file written from its start takes the workbook in place:
    // the zip's offsets count from there. Pipes and files opened for
    // appending (">>") get the copy, as in the days the zip's writer seeked
    // back to each entry's head.
    if (!out.isSequential() && out.size() == 0 && !isAppending(out)) {
        Status status = saveTo(out, created);
        if (status.ok())
            status = syncToDisk(out);
        return status.ok() ? Status() : failed(status);
    }
    // The copy waits in the temp folder, which a full disk or a file-size
    // limit there makes the one that fails.
    ScratchFile package(scratchFolder_);
    if (!package.status().ok())
        return failed(ofScratch(package.status()));
    if (const Status status = finishSheet(); !status.ok())
        return failed(status);
    if (const Status status = writePackage(package.device(), created); !status.ok())
        return failed(ofScratch(status));
    QFileDevice& packed = package.device();
    if (!packed.seek(0))
        return failed(cannotRead(packed));
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const qint64 count = packed.read(&buffer[0], qint64(buffer.size()));
        if (count < 0)
            return failed(cannotRead(packed));
        if (count == 0)
            return Status();
        int error = 0;
        if (!writeAll(out, buffer.data(), count, &error))
            return failed(systemFailure(error));
    }
}

Status WorkbookWriter::writeSheet(ZipWriter& zip, int index) {
    const PackedSheet& sheet = finished_[size_t(index)];
    // The head names the used range and the column widths, known only now; it
    // goes in front of the packed rows as a piece of its own, and the tail
    // ends the stream.
    PieceDeflater deflater;
    std::string packedHead;
    std::string packedTail;
    const std::string head = sheetHead(sheet.extent, sheet.widths, index == 0);
    const std::string tail = sheetTail(sheet.extent);
    Status status = deflater.deflate(head.data(), head.size(), nullptr, 0, false, packedHead);
    if (status.ok()) {
        status = deflater.deflate(tail.data(), tail.size(), sheet.tail.data(), sheet.tail.size(),
                                  true, packedTail);
    }
    if (!status.ok())
        return status;
    quint32 crc = crc32Of(0, head.data(), head.size());
    crc = crc32Combine(crc, sheet.crc, sheet.size);
    crc = crc32Combine(crc, crc32Of(0, tail.data(), tail.size()), tail.size());
    const quint64 size = head.size() + sheet.size + tail.size();
    QFileDevice& rows = sheet.rows->device();
    const quint64 packedSize = packedHead.size() + quint64(rows.size()) + packedTail.size();

    const std::string name = "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
    status = zip.beginDeflatedFile(name.c_str(), packedSize, size, crc);
    if (status.ok())
        status = zip.writeDeflated(packedHead.data(), packedHead.size());
    if (status.ok() && !rows.seek(0))
        status = cannotRead(rows);
    std::string buffer(1 << 20, '\0');
    qint64 copied = 0;
    while (status.ok() && copied < rows.size()) {
        const qint64 count = rows.read(&buffer[0], qint64(buffer.size()));
        if (count <= 0) {
            status = cannotRead(rows);
            break;
        }
        status = zip.writeDeflated(buffer.data(), size_t(count));
        copied += count;
    }
    if (status.ok())
        status = zip.writeDeflated(packedTail.data(), packedTail.size());
    if (status.ok())
        status = zip.endDeflatedFile();
    return status;
}

Status WorkbookWriter::writePackage(QIODevice& target, const QDateTime& created) {
    const int sheets = int(finished_.size());
    ZipWriter zip(&target);
    Status status = zip.addFile("[Content_Types].xml", contentTypesXml(sheets));
    if (status.ok())
        status = zip.addFile("_rels/.rels", rootRelationshipsXml());
    if (status.ok())
        status = zip.addFile("xl/_rels/workbook.xml.rels", workbookRelationshipsXml(sheets));
    for (int i = 0; status.ok() && i < sheets; ++i)
        status = writeSheet(zip, i);
    if (status.ok())
        status = zip.addFile("xl/workbook.xml", workbookXml(names_));
    if (status.ok())
        status = zip.addFile("xl/theme/theme1.xml", themeXml());
    if (status.ok())
        status = zip.addFile("xl/styles.xml", stylesXml(styles_->formats()));
    if (status.ok())
        status = zip.addFile("docProps/core.xml", corePropertiesXml(created));
    if (status.ok())
        status = zip.addFile("docProps/app.xml", appPropertiesXml(names_));
    if (status.ok())
        status = zip.close();
    return status;
}

}  // namespace harvelo::xlsx
