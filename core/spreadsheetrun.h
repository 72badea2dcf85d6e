#pragma once

#include "automation/automationobject.h"
#include "automation/valuearray.h"
#include "common/cellnames.h"
#include "core/error.h"
#include "core/rowcellnames.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace harvelo {

// One run of the automation requests that fill a workbook: the spreadsheet
// program started, a workbook added, its sheets named, its cells written one
// request pair a cell (a Range object made and released, its Value set), or
// one pair a block of rows for a server that takes blocks, the workbook
// saved and closed, the program asked to quit.
//
// Every failure is turned into an Error of its kind, worded for a person,
// with the step in its detail and the request only in its trace; the first
// one is kept. The handles are released when the run ends.
class SpreadsheetRun {
public:
    SpreadsheetRun(const QString& progId, const automation::ServerOptions& options,
                   const QString& outputPath);
    // Also on the way out of running out of memory, where a second failure
    // must not end the process.
    ~SpreadsheetRun();

    SpreadsheetRun(const SpreadsheetRun&) = delete;
    SpreadsheetRun& operator=(const SpreadsheetRun&) = delete;

    // Starts the program and adds the workbook, its first sheet ready.
    Error open();
    // Makes sheet `index` (0-based) the one the cells go to, named `name`:
    // the first is there from the start, each later one is added after it. A
    // sheet that has its name already is not renamed.
    bool startSheet(int index, const QString& name);
    // The cells written from now on are in 0-based `row` of the current sheet,
    // in its first `columns` columns.
    void startRow(int row, int columns);
    // Writes `text` (a value holding a text) into the cell of the current row
    // in 0-based `column`, one of the row's columns.
    bool writeCell(int column, const QVariant& text);
    // Whether the server takes its cells in blocks (writeBlock()); asked of
    // the registry when the run is made.
    bool takesBlocks() const { return takesBlocks_; }
    // Writes `block` (texts, and empty values that leave their cells empty)
    // into the current sheet from 0-based `row`, its first column in A: the
    // rectangle as one Range, its values as one Value.
    bool writeBlock(int row, const automation::ValueArray& block);
    Error save();
    // Closes the workbook without saving again and asks the server to quit;
    // reports the first failure of the run.
    Error finish();

private:
    // The steps of a run, named in a failure's detail (what -v prints) in
    // words a person reads; the requests themselves are only in its trace.
    enum class Step {
        Starting,
        CreatingWorkbook,
        AddingSheet,
        NamingSheet,
        WritingCells,
        Saving,
        Closing,
        Quitting
    };
    static QString stepWords(Step step);

    // Keeps the failure of the last request on `object` unless an earlier
    // one is known; returns the run's failure.
    Error fail(const automation::AutomationObject& object);
    // The two requests of a cell or a block: the Range named by
    // `reference`, then its Value set to `value`; the members as prepared (a
    // cell's) or as plain texts, parsed and looked up once a block (a
    // block's). A second caller of the prepared requests measured 40
    // instructions a cell more (1,040 against 1,000, bench/cellcost): link-time
    // optimisation no longer inlined them into the cell's loop.
    template <class Text>
    bool writeRange(Text& rangeMember, Text& valueMember, const QVariant& reference,
                    const QVariant& value);

    std::unique_ptr<automation::AutomationObject> app_;
    QString outputPath_;
    automation::AutomationObject* workbook_ = nullptr;
    automation::AutomationObject* sheets_ = nullptr;
    automation::AutomationObject* worksheet_ = nullptr;
    automation::AutomationObject range_;  // empty between two cells
    // The two requests of every cell, resolved once.
    static constexpr const char* kRangeRequest = "Range(QVariant,QVariant)";
    static constexpr const char* kValueRequest = "SetValue(const QVariant&)";
    automation::PreparedMember rangeOfCell_{kRangeRequest};
    automation::PreparedMember valueOfCell_{kValueRequest};
    RowCellNames cellNames_;
    // A value per column holding the A1 name of its cell in the current row,
    // rewritten in place (see rewritableText()).
    std::vector<QVariant> references_;
    bool takesBlocks_ = false;
    Step step_ = Step::Starting;
    Error error_;
    bool saved_ = false;  // SaveAs succeeded: the workbook is complete
};

}  // namespace harvelo
