#pragma once

#include "common/typedvalue.h"

#include <QStringView>
#include <QtGlobal>

#include <vector>

namespace harvelo::xlsx {

// The width each column needs so that a person sees every cell in full: every
// number as its format prints it (never "###" or an exponent), every text up to
// kFullTextLength characters whole. Widths are pixels of the workbook's default
// font (Calibri 11 at 96 dpi, where a digit is 7 pixels and a column of the
// default width 8.43 is 64), as the spreadsheet counts a column's width.
//
// Cells are learnt one by one as the rows are written; each costs one compare
// when it is no wider than what its column already shows.
class ColumnWidths {
public:
    static constexpr int kDefaultPixels = 64;
    // Longer texts are shown as far as this many characters go.
    static constexpr int kFullTextLength = 50;

    // `format` as Row has it: kGeneralFormat, a count of places or a custom format.
    void addNumber(int column, double value, int format);
    void addText(int column, QStringView text);

    // Widens each column to what `other` learnt: learning two sets of cells
    // apart and merging them gives the widths of learning them all.
    void merge(const ColumnWidths& other);
    // Forgets every cell, keeping the memory.
    void clear() { content_.clear(); }

    // The columns seen so far; those never seen keep the default width.
    int count() const { return int(content_.size()); }
    // The pixels a column needs: at least the default width.
    int pixels(int column) const;

private:
    void widen(int column, quint32 width);
    quint32 customWidth(double value, int format);

    // The widest content of each column in 1/16 pixel, margins aside.
    std::vector<quint32> content_;
    // The custom formats met, by key from kFirstCustomFormat: a key's format
    // never changes, so each is asked of the process's registry once. Kept
    // here, not in a thread_local: MinGW's runtime frees a thread's storage
    // before it destroys such an object, and the thread crashed as it ended.
    std::vector<harvelo::CustomFormat> formats_;
};

// What a column of `pixels` is written as: its width in characters, to 1/256.
double columnWidthInCharacters(int pixels);

}  // namespace harvelo::xlsx
