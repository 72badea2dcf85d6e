#pragma once

#include "spreadsheet/cellvalue.h"
#include "spreadsheet/rowsink.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;

namespace spreadsheet {

// A libxlsxwriter workbook with one sheet "Sheet1", written in constant-memory
// mode: each row goes to libxlsxwriter's (already unlinked) working file in the
// system temp dir as it arrives, so memory stays flat however many rows come.
//
// libxlsxwriter 1.1.4 wants the output file name up front and cannot write to
// a buffer, so finish() writes the .xlsx to a private folder in the temp dir;
// the caller copies it where it belongs. That folder is only created by
// finish() and is removed with the writer.
class WorkbookWriter final : public RowSink {
public:
    // A new writer, or null with the reason in `error`.
    static std::unique_ptr<WorkbookWriter> create(QString* error);
    ~WorkbookWriter() override;

    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    QString writeRow(RowBuffer& row) override;

    // Writes the .xlsx; no rows may follow. When SOURCE_DATE_EPOCH holds a
    // number of seconds, it is the workbook's creation time, and the same
    // cells give the same bytes. Returns a null string, or why it failed; then
    // nothing is left on disk, and unless isOpen() the workbook is lost.
    QString finish();
    // Whether rows may still come: before finish(), or after it failed without
    // harm (its folder could not be created).
    bool isOpen() const { return workbook_ != nullptr; }
    // Removes the working folder of every writer (see removeTemporaryFiles()).
    static void removeAllFolders();

    // The written .xlsx, once finish() succeeded.
    const QString& finishedPath() const { return finishedPath_; }

private:
    WorkbookWriter() { styleIndexes_.fill(-1); }
    int styleIndex(int decimals);
    void discard();
    QString workingFileError() const;
    void removeFolder();

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QString folder_;  // private folder for the finished file
    QString finishedPath_;
    bool folderCreated_ = false;
    // The style of each number format, by decimal places; -1 until first used.
    std::array<int, kMaxDecimalPlaces + 1> styleIndexes_;
    std::string xml_;  // the row being written, reused
};

}  // namespace spreadsheet
