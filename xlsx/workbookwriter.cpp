#include "xlsx/workbookwriter.h"

#include "xlsx/backgroundrowsink.h"
#include "xlsx/filesystem.h"
#include "xlsx/packageparts.h"
#include "xlsx/sheetstream.h"
#include "xlsx/zipwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace xlsx {

namespace {

// Sizes from here on need zip64 records.
constexpr quint64 kZip32Limit = 0xFFFFFFFFu;

Status cannotSave(const QString& path, const QString& why) {
    return Status::failure(
        QStringLiteral("cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), why));
}

QString openElsewhereMessage() {
    return QStringLiteral(
        "the file is open in another program (Excel?); close it there and "
        "convert again");
}

}  // namespace

std::unique_ptr<WorkbookWriter> WorkbookWriter::create(const WriterOptions& options,
                                                       Status* status) {
    std::unique_ptr<WorkbookWriter> writer(new WorkbookWriter);
    // A folder that does not exist cannot be saved into either; that save
    // will say so, and until then the rows wait in the temp folder.
    const QString folder =
        options.scratchFolder.isEmpty() || !QFileInfo(options.scratchFolder).isDir()
            ? QDir::tempPath()
            : options.scratchFolder;
    const int threads = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    writer->sheet_ = std::make_unique<SheetStream>(folder, threads, options.deflateLevel);
    if (!writer->sheet_->status().ok()) {
        if (status)
            *status = writer->sheet_->status();
        return nullptr;
    }
    writer->background_ = std::make_unique<BackgroundRowSink>(*writer->sheet_);
    return writer;
}

WorkbookWriter::~WorkbookWriter() = default;

Status WorkbookWriter::writeRow(Row& row) {
    if (!background_)
        return status_.ok() ? Status::failure(QStringLiteral("the workbook was already written"))
                            : status_;
    status_ = background_->writeRow(row);
    if (!status_.ok())
        background_.reset();
    return status_;
}

Status WorkbookWriter::finishRows() {
    if (!background_)
        return status_;
    status_ = background_->drain();
    background_.reset();
    if (status_.ok())
        status_ = sheet_->finish();
    return status_;
}

QDateTime WorkbookWriter::creationTime() {
    bool haveEpoch = false;
    const qlonglong epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&haveEpoch);
    if (haveEpoch && epoch >= 0)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    return QDateTime::currentDateTimeUtc();
}

Status WorkbookWriter::save(const QString& path, const QDateTime& created) {
    if (path.isEmpty())
        return Status::failure(QStringLiteral("the path of the file to write is empty"));
    // Opening the target first catches a missing folder, a folder in the way
    // or a lack of permission before anything is written.
    const QFileInfo info(QDir::fromNativeSeparators(path));
    if (const QString problem = fileNameProblem(path); !problem.isEmpty())
        return cannotSave(path, problem);
    // Where the system would only refuse the rename at the end (Windows),
    // a folder in the way is caught here too.
    if (info.isDir())
        return cannotSave(path, QStringLiteral("that is a folder, not a file"));
    // A workbook shown in Excel cannot be replaced: say so before the work
    // rather than after it.
    if (isOpenElsewhere(path))
        return cannotSave(path, openElsewhereMessage());
    QString why;
    std::unique_ptr<PendingFile> target = openPendingFile(info.filePath(), &why);
    if (!target) {
        if (!info.absoluteDir().exists()) {
            return cannotSave(path, QStringLiteral("the folder \"%1\" does not exist")
                                        .arg(QDir::toNativeSeparators(info.absolutePath())));
        }
        return cannotSave(path, why);
    }
    Status status = finishRows();
    if (!status.ok())
        return cannotSave(path, status.message());
    status = writePackage(target->device(), created);
    if (!status.ok())
        return cannotSave(path, status.message());
    if (!target->commit(&why)) {
        // It may have been opened while the rows were written.
        return cannotSave(path, isOpenElsewhere(path) ? openElsewhereMessage() : why);
    }
    return Status();
}

Status WorkbookWriter::writePackage(QFileDevice& target, const QDateTime& created) {
    SheetStream& sheet = *sheet_;
    // The head names the used range and the column widths, known only now; it
    // goes in front of the packed rows as a piece of its own, and the tail
    // ends the stream.
    PieceDeflater deflater;
    std::string packedHead;
    std::string packedTail;
    const std::string head = sheetHead(sheet.extent(), sheet.columnWidths());
    const std::string tail = sheetTail(sheet.extent());
    Status status = deflater.deflate(head.data(), head.size(), nullptr, 0, false, packedHead);
    if (status.ok()) {
        status = deflater.deflate(tail.data(), tail.size(), sheet.tail().data(),
                                  sheet.tail().size(), true, packedTail);
    }
    if (!status.ok())
        return status;
    quint32 crc = crc32Of(0, head.data(), head.size());
    crc = crc32Combine(crc, sheet.crc(), sheet.size());
    crc = crc32Combine(crc, crc32Of(0, tail.data(), tail.size()), tail.size());
    const quint64 size = head.size() + sheet.size() + tail.size();
    QFileDevice& rows = sheet.packedRows();
    const quint64 packedSize = packedHead.size() + quint64(rows.size()) + packedTail.size();

    ZipWriter zip(&target);
    status = zip.addFile("[Content_Types].xml", contentTypesXml());
    if (status.ok())
        status = zip.addFile("_rels/.rels", rootRelationshipsXml());
    if (status.ok())
        status = zip.addFile("xl/_rels/workbook.xml.rels", workbookRelationshipsXml());
    if (status.ok()) {
        status = zip.beginDeflatedFile("xl/worksheets/sheet1.xml",
                                       size >= kZip32Limit || packedSize >= kZip32Limit);
    }
    if (status.ok())
        status = zip.writeDeflated(packedHead.data(), packedHead.size());
    if (status.ok() && !rows.seek(0))
        status = Status::failure(
            QStringLiteral("cannot read the working file: %1").arg(rows.errorString()));
    std::string buffer(1 << 20, '\0');
    qint64 copied = 0;
    while (status.ok() && copied < rows.size()) {
        const qint64 count = rows.read(&buffer[0], qint64(buffer.size()));
        if (count <= 0) {
            status = Status::failure(
                QStringLiteral("cannot read the working file: %1").arg(rows.errorString()));
            break;
        }
        status = zip.writeDeflated(buffer.data(), size_t(count));
        copied += count;
    }
    if (status.ok())
        status = zip.writeDeflated(packedTail.data(), packedTail.size());
    if (status.ok())
        status = zip.endDeflatedFile(size, crc);
    if (status.ok())
        status = zip.addFile("xl/workbook.xml", workbookXml());
    if (status.ok())
        status = zip.addFile("xl/theme/theme1.xml", themeXml());
    if (status.ok())
        status = zip.addFile("xl/styles.xml", stylesXml(sheet.numberFormats()));
    if (status.ok())
        status = zip.addFile("docProps/core.xml", corePropertiesXml(created));
    if (status.ok())
        status = zip.addFile("docProps/app.xml", appPropertiesXml());
    if (status.ok())
        status = zip.close();
    return status;
}

}  // namespace xlsx
