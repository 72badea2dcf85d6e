#include "spreadsheet/workbookwriter.h"

#include "spreadsheet/cellreference.h"
#include "spreadsheet/rowbuffer.h"
#include "spreadsheet/sheetxml.h"
#include "spreadsheet/zipdirectory.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

namespace spreadsheet {

namespace {

const QString kFileName = QStringLiteral("workbook.xlsx");
// The sheet's XML around its rows (declaration, namespaces, views, margins)
// takes more than this many bytes.
constexpr qint64 kSheetFrameBytes = 400;

// The working folders that exist now, so that a process ending in a hurry can
// remove them.
QMutex foldersMutex;
QSet<QString> liveFolders;

QString libraryError(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

}  // namespace

std::unique_ptr<WorkbookWriter> WorkbookWriter::create(QString* error) {
    std::unique_ptr<WorkbookWriter> writer(new WorkbookWriter);
    const QString tempPath = QDir::tempPath();
    // Only the name is chosen now; finish() creates the folder, and mkdir
    // fails rather than reuse a folder someone else made.
    writer->folder_ = tempPath + QStringLiteral("/harvelo-") +
                      QString::number(QRandomGenerator::system()->generate64(), 16);
    QByteArray tempDir = QFile::encodeName(tempPath);
    const QByteArray fileName = QFile::encodeName(writer->folder_ + QLatin1Char('/') + kFileName);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempDir.data();  // copied by libxlsxwriter
    writer->workbook_ = workbook_new_opt(fileName.constData(), &options);
    if (writer->workbook_)
        writer->sheet_ = workbook_add_worksheet(writer->workbook_, nullptr);
    if (!writer->sheet_) {
        if (error) {
            *error = QStringLiteral(
                         "libxlsxwriter could not start a workbook: its working file in \"%1\" "
                         "could not be created (is the folder missing, full or not writable?)")
                         .arg(QDir::toNativeSeparators(tempPath));
        }
        return nullptr;
    }
    return writer;
}

WorkbookWriter::~WorkbookWriter() {
    discard();
    removeFolder();
}

void WorkbookWriter::discard() {
    if (!workbook_)
        return;
    // lxw_workbook_free() leaves the constant-memory working file open (an fd
    // and its disk space for every discarded workbook); close it first.
    if (sheet_ && sheet_->optimize_tmpfile) {
        std::fclose(sheet_->optimize_tmpfile);
        sheet_->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    sheet_ = nullptr;
    styleIndexes_.fill(-1);
}

void WorkbookWriter::removeFolder() {
    if (folderCreated_) {
        QDir(folder_).removeRecursively();
        folderCreated_ = false;
        QMutexLocker lock(&foldersMutex);
        liveFolders.remove(folder_);
    }
    finishedPath_.clear();
}

void WorkbookWriter::removeAllFolders() {
    QMutexLocker lock(&foldersMutex);
    for (const QString& folder : qAsConst(liveFolders))
        QDir(folder).removeRecursively();
    liveFolders.clear();
}

int WorkbookWriter::styleIndex(int decimals) {
    if (decimals < 0 || decimals > kMaxDecimalPlaces)
        return 0;
    int& index = styleIndexes_[size_t(decimals)];
    if (index < 0) {
        // A format is made when first used, and libxlsxwriter numbers formats
        // in that order, as it would when it wrote the cells itself.
        lxw_format* format = workbook_add_format(workbook_);
        if (!format)
            return 0;
        format_set_num_format(format, numberFormatCode(decimals).constData());
        index = lxw_format_get_xf_index(format);
    }
    return index;
}

QString WorkbookWriter::writeRow(RowBuffer& row) {
    if (!sheet_)
        return QStringLiteral("the workbook was already written");
    // The row goes straight into libxlsxwriter's working file, in the layout
    // its own cell calls would give (see sheetxml.h); the sheet's dimensions
    // are kept as those calls would keep them.
    const int rowNumber = row.row();
    xml_.clear();
    beginRow(xml_, rowNumber);
    bool anyCell = false;
    for (const RowCell& cell : row.cells()) {
        if (cell.kind == CellKind::Number) {
            appendNumberCell(xml_, rowNumber, cell.column, styleIndex(cell.decimals), cell.number);
        } else {
            const char* text = row.text(cell);
            if (!*text)
                continue;  // an empty text leaves the cell empty
            appendTextCell(xml_, rowNumber, cell.column, text);
        }
        anyCell = true;
        sheet_->dim_colmin = std::min(sheet_->dim_colmin, lxw_col_t(cell.column));
        sheet_->dim_colmax = std::max(sheet_->dim_colmax, lxw_col_t(cell.column));
    }
    if (!anyCell)
        return QString();  // a row without cells is not written at all
    endRow(xml_);
    sheet_->dim_rowmin = std::min(sheet_->dim_rowmin, lxw_row_t(rowNumber));
    sheet_->dim_rowmax = std::max(sheet_->dim_rowmax, lxw_row_t(rowNumber));
    std::fwrite(xml_.data(), 1, xml_.size(), sheet_->optimize_tmpfile);
    return workingFileError();
}

// libxlsxwriter does not check its writes to the working file, so a full disk
// would go unnoticed and leave rows out of the workbook; ask the stream.
QString WorkbookWriter::workingFileError() const {
    if (!sheet_->optimize_tmpfile || !std::ferror(sheet_->optimize_tmpfile))
        return QString();
    return QStringLiteral("the working file in \"%1\" could not be written (is the disk full?)")
        .arg(QDir::toNativeSeparators(QDir::tempPath()));
}

QString WorkbookWriter::finish() {
    if (!workbook_)
        return QStringLiteral("the workbook was already written");
    if (!QDir().mkdir(folder_)) {
        return QStringLiteral("cannot create a working folder in \"%1\"")
            .arg(QDir::toNativeSeparators(QDir::tempPath()));
    }
    folderCreated_ = true;
    {
        QMutexLocker lock(&foldersMutex);
        liveFolders.insert(folder_);
    }
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    bool haveEpoch = false;
    const qlonglong epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&haveEpoch);
    if (haveEpoch && epoch >= 0) {
        lxw_doc_properties properties = {};
        // libxlsxwriter reads 0 as "now"; one second later keeps the output fixed.
        properties.created = time_t(epoch > 0 ? epoch : 1);
        workbook_set_properties(workbook_, &properties);
    }

    // Every row has met the disk before the check; remember how much sheet
    // data there is.
    qint64 sheetDataBytes = 0;
    if (FILE* working = sheet_->optimize_tmpfile) {
        std::fflush(working);
        const QString error = workingFileError();
        if (!error.isNull()) {
            discard();
            removeFolder();
            return error;
        }
        sheetDataBytes = ftello(working);
    }

    // workbook_close() frees the workbook whatever it returns.
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    sheet_ = nullptr;
    if (error != LXW_NO_ERROR) {
        removeFolder();
        return QStringLiteral("libxlsxwriter could not write the workbook to \"%1\": %2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), libraryError(error));
    }
    // libxlsxwriter copies the sheet data through one more unchecked working
    // file; a write lost there shows as a sheet smaller than its own data.
    const QString written = folder_ + QLatin1Char('/') + kFileName;
    if (zipEntrySize(written, "xl/worksheets/sheet1.xml") < sheetDataBytes + kSheetFrameBytes) {
        removeFolder();
        return QStringLiteral("the workbook was written incompletely in \"%1\" (is the disk full?)")
            .arg(QDir::toNativeSeparators(QDir::tempPath()));
    }
    finishedPath_ = written;
    return QString();
}

}  // namespace spreadsheet
