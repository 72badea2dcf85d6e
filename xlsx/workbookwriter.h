#pragma once

// How a workbook is written, from rows to a finished .xlsx.
//
// Threads. The caller's thread settles each row (cells in column order),
// gives each number format it uses first its style (in row order, so the
// numbers do not depend on the threads), and hands the row to a
// BackgroundRowSink: rows travel in batches of 256, one lock per batch. Sheet
// workers (started as batches wait, at most one for every two processors the
// process may use, at least one; none for a sheet of one batch, which
// drain() writes) each turn a
// batch into sheet XML with its used range and column widths; whichever
// finishes the earliest batch joins the finished ones in order to the
// SheetStream, which merges the ranges and widths and cuts the XML into
// pieces of 1 MiB after the same rows as if one thread had written it. The
// pieces go to a ParallelDeflater (deflate.h), whose workers (started as
// pieces wait, at most one per processor the process may use)
// each take the next piece, prime ISA-L with the 32 KiB of text before it
// (so a piece packs as if the text were not cut there) and end it on a byte
// boundary with a sync flush; the packed pieces are written in their order,
// by whichever thread finished the earliest one, into the sheet's working
// file. At most 2 × workers + 1 pieces exist at a time.
//
// Working files. Each sheet's packed rows wait in a nameless file
// (scratchfile.h: O_TMPFILE on Linux, delete-on-close on Windows) beside the
// workbook to be, so a full disk is the workbook's own disk and a killed
// process leaves nothing. A finished sheet keeps only that file and what its
// head needs (PackedSheet); its threads and buffers are gone.
//
// The save. Only now are the sheets' heads known (the used range, the column
// widths): each head is deflated on its own and put in front of the packed
// rows, the tail primed with the rows' last 32 KiB ends the stream, and the
// CRC is combined from the three parts (crc32Combine), so the rows are
// copied, never deflated again. ZipWriter (zipwriter.h) writes the container
// into a pending file beside the target (filesystem.h: nameless, unbuffered),
// which is synced and then renamed over the target.
//
// Memory. Flat whatever the number of rows: at most 2 × workers + 2 (at
// least 16) batches of rows,
// 2 × workers + 1 pieces (1 MiB of XML each, with its packed form and its
// 32 KiB primer) and a 1 MiB buffer to copy the packed rows at the save.
//
// Failures. Every write is checked where it happens and carries the
// system's error number (devicewrite.h). A failure on a sheet worker or in
// a worker is kept and returned by the next writeRow() (so it surfaces some
// rows later), by addSheet() and by save(); a sheet that failed is never
// packed, and a save that fails leaves the target as it was.

#include "common/standardoutput.h"
#include "xlsx/deflate.h"
#include "xlsx/row.h"
#include "xlsx/status.h"

#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace harvelo::xlsx {

class BackgroundRowSink;
class NumberStyles;
class PendingFile;
class ZipWriter;
class SheetStream;
struct PackedSheet;

struct WriterOptions {
    // Where the packed rows wait until the workbook is written: best the
    // folder of the file to be written, so that no other disk fills up and
    // nothing is copied across disks (unless, at the save, that folder has
    // too little room for the workbook beside them: then they move to the
    // temp folder if it is on another disk with room). Empty, or not a
    // folder: the system's temp folder.
    QString scratchFolder;
    int deflateLevel = kDefaultDeflateLevel;
    int threads = 0;  // deflate workers at most; 0: one per usable processor
};

// A workbook written as a stream: rows go in, in ascending order, and are
// turned into XML and deflated on other threads while more rows come; save()
// then puts each sheet's head in front of its rows and writes the .xlsx.
// Sheets come one after another: addSheet() ends the rows of the current one.
// Memory stays flat however many rows come: a finished sheet waits in its
// working file, with what its head needs, and only the current sheet has
// threads and buffers.
class WorkbookWriter {
public:
    // A writer whose working file is ready, or null with the reason: its
    // folder is unusable (OutputFolderUnusable; also when TMPDIR names no
    // folder), full (DiskFull) or refuses it otherwise (CannotWrite).
    static std::unique_ptr<WorkbookWriter> create(const WriterOptions& options, Status* status);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Takes a settled row (see Row::settle) for the current sheet, swapping
    // its contents out. Returns the first failure so far; after one, the
    // workbook is lost. The rows are written on other threads, so a failure
    // of the working file (DiskFull, CannotWrite) is reported some rows after
    // the row it hit. Internal after save().
    Status writeRow(Row& row);

    // The workbook starts with one sheet, "Sheet1". addSheet() ends the
    // current sheet (no row can go to it any more) and starts the next, named
    // `name`; its rows start again at any row. A name the spreadsheet would
    // refuse (see harvelo::sheetNameProblem) is refused with the reason
    // (Internal: the caller names the sheets), and so is a name another
    // sheet has. Besides, whatever the current sheet's rows met.
    Status addSheet(const QString& name);
    // Renames sheet `index` (0-based), under the same rules.
    Status renameSheet(int index, const QString& name);
    const QStringList& sheetNames() const { return names_; }

    // Writes the workbook to `path`, atomically: the file appears complete or
    // not at all, and an earlier file there stays untouched on failure. After
    // the first call no rows may follow; later calls write the same workbook.
    // `created` is the time the properties give (see creationTime()).
    // standardOutputPath() writes to standard output instead: straight into
    // an empty file it was redirected to, otherwise (a pipe, a terminal, a
    // file being appended to) through a nameless working file, then copied.
    //
    // Fails with OutputFolderUnusable (the folder is missing, a file, or not
    // writable), OutputOpenElsewhere, DiskFull (no room, or a file-size
    // limit), Interrupted (standard output's reader went away), CannotWrite
    // (a folder at `path`, another system error) or whatever the rows met.
    Status save(const QString& path, const QDateTime& created);

    // Writes the workbook to `device`, which must be seekable (a zip's
    // entries are finished with seeks back to their heads). The device is
    // neither synced nor closed: save() does that for files. For tests, and
    // for save().
    Status saveTo(QIODevice& device, const QDateTime& created);
    // Writes the workbook into `target` and commits it (see openPendingFile).
    Status saveTo(PendingFile& target, const QDateTime& created);

    // Whether the rows were lost to a failure (a save can then never succeed).
    bool isBroken() const { return !status_.ok(); }

    // Now, or SOURCE_DATE_EPOCH when it holds a time a workbook can carry
    // (common/sourcedate.h), so that the same cells can give the same bytes.
    static QDateTime creationTime();

private:
    WorkbookWriter();
    Status startSheet();
    Status finishSheet();
    Status checkName(const QString& name, int index) const;
    Status writePackage(QIODevice& target, const QDateTime& created);
    Status writeSheet(ZipWriter& zip, int index);
    Status saveToStandardOutput(const QDateTime& created);
    Status ofScratch(const Status& status) const;
    Status withRoomNeeded(const Status& status) const;
    void makeRoomFor(const QString& folder);

    QString scratchFolder_;
    bool scratchInTemp_ = false;  // the working files are in the temp folder
    int threads_ = 1;
    int deflateLevel_ = kDefaultDeflateLevel;
    QStringList names_;
    std::vector<PackedSheet> finished_;
    // Shared by the sheets; declared before them, so that it outlives them.
    std::unique_ptr<NumberStyles> styles_;
    std::unique_ptr<SheetStream> sheet_;
    // Declared after the sheet, so that its thread stops before the sheet goes.
    std::unique_ptr<BackgroundRowSink> background_;
    Status status_;
};

}  // namespace harvelo::xlsx
