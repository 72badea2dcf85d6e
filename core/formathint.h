#pragma once

#include "core/texttable.h"

namespace harvelo {

// A sign that a file read by the plain rules wants other ones. The file is
// still converted as it stands; the command line words the hint, naming its
// option.
struct FormatHint {
    enum class Kind {
        None,
        QuotedDelimiter,  // a quoted field holds the delimiter, so the split cuts it
        QuotedLineBreak,  // a quoted field runs over a line break, so it became two rows
        OtherDelimiter,   // no commas, but every line has the same number of `delimiter`
        OtherEncoding,    // a text refused as UTF-8 reads as `encoding`
    };
    Kind kind = Kind::None;
    qint64 line = 0;     // the quoted kinds: the line where that field starts
    char delimiter = 0;  // the delimiter in use, or for OtherDelimiter the one suggested
    int count = 0;       // OtherDelimiter: how many of it each line holds
    TextEncoding encoding = TextEncoding::Utf8;  // OtherEncoding

    bool isHint() const { return kind != Kind::None; }
};

// The first hint a table read without quoting gives under `format`, quoting
// before delimiters; none for a table read with quoting.
FormatHint formatHint(const LineTable& table, const TextFormat& format);

// The hint for a text refused as UTF-8 that reads as `encoding`.
FormatHint encodingHint(TextEncoding encoding);

}  // namespace harvelo
