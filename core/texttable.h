#pragma once

#include "common/sheetlimits.h"
#include "core/error.h"
#include "core/textencoding.h"
#include "core/valuesettings.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <vector>

namespace harvelo {

// Rows start at 2 (row 1 is left for a header), so a file holds one line
// fewer than a sheet has rows (common/sheetlimits.h).
constexpr int kFirstRow = 2;
constexpr int kMaxLines = kMaxRows - kFirstRow + 1;

// How a source's text is read. The default is the command's rules without
// options: UTF-8, a field ends at every comma, quote characters are text, and
// a file longer than a sheet is refused. The window's are windowFormat().
struct TextFormat {
    char delimiter = ',';  // one ASCII character other than a quote, CR or LF
    bool quoted = false;   // RFC 4180: "a,b" is one field, "" a quote inside it
    TextEncoding encoding = TextEncoding::Utf8;
    // Records past a sheet's last row continue on further sheets, so there
    // are as many as memory holds; otherwise they are refused from there on.
    bool split = false;
    // How numbers and dates are read; the default is the C rules.
    ValueSettings values;
};

// The rules of the window and of its Explorer verb (harvelo --convert), which
// have no options: the defaults, but a file longer than a sheet goes on over
// further sheets, as a workbook split over sheets beats no workbook, and
// numbers and dates are read as the user's settings write them.
inline TextFormat windowFormat() {
    TextFormat format;
    format.split = true;
    format.values = userValueSettings();
    return format;
}

// "UTF-8", "windows-1258" …, as error messages name the encoding.
QString encodingName(TextEncoding encoding);

// The records of a source file, in file order, held compactly as UTF-8 in one
// buffer (a million lines cost one allocation, not a million). Without
// quoting a record is a non-empty line and its fields are split at the
// delimiter when they are needed. With quoting a record may span lines; its
// fields are stored unquoted and separated by NUL, a byte no accepted text
// holds, so the same split serves both.
class LineTable {
public:
    int count() const { return int(starts_.size()) - 1; }

    // Record `index` as stored, valid UTF-8 (see decodeUtf8Into).
    const char* lineData(int index) const { return text_.constData() + starts_[index]; }
    int lineSize(int index) const { return int(starts_[index + 1] - starts_[index]); }
    // The 1-based line of the source file that stored record `index` starts on.
    qint64 sourceLine(int index) const;

    // The byte between two fields of a stored record.
    char fieldSeparator() const { return fieldSeparator_; }
    // The fields of record `index`, as splitFieldsInto() gives them.
    int fields(int index, std::vector<QString>& out) const;
    int fields(int index, std::vector<QVariant>& out) const;

    // Where a record's source line is not the line after the previous
    // record's (after empty lines, or a record over several lines): most
    // files need a handful of these, not a number per record.
    struct LineJump {
        int index;
        qint64 line;
    };

private:
    friend class LineTableBuilder;
    void noteSourceLine(int index, qint64 line);

    QByteArray text_;
    // The text holds at most 2 GiB (QByteArray's limit), so 32 bits reach any offset.
    std::vector<quint32> starts_{0};
    std::vector<LineJump> lineJumps_;
    char fieldSeparator_ = ',';
};

// The fields of a stored record (valid UTF-8): the pieces between
// `separator`s, empty ones included, with no quoting (quote characters stay
// in the field). Decodes each field into `fields`, whose strings are reused from record to record:
// a caller that lets go of them after each record converts millions of fields without allocating.
// Returns the number of fields; `fields` may hold more, unused, strings.
int splitFieldsInto(const char* utf8, int size, std::vector<QString>& fields, char separator = ',');
// The same into values that each hold a text: a caller that hands the fields
// on as values builds no value per field.
int splitFieldsInto(const char* utf8, int size, std::vector<QVariant>& fields,
                    char separator = ',');

}  // namespace harvelo
