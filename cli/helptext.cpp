/*
 * Builds texts the command shows to people: the help page, the hint at an option a file seems to
 * need, the summary of how columns were read, and the note on a column that reads two ways. The
 * functions only return text, keep no state between calls and leave the printing to their caller.
 * hintText weighs what was found against the options already given, then takes its wording from
 * the small helpers for delimiters and encodings. An empty result from hintText or readingText
 * means there is nothing to say.
 */
#include "cli/helptext.h"

#include "cli/helpwords.h"
#include "common/cellnames.h"

#include <utility>

namespace harvelo {

QString helpText(CommandSystem system) {
    // One page serves both systems; what differs comes from helpWords, as %1 after the
    // introduction and %2 at the very end. A single arg() call fills both, so a %2 inside the
    // first text would stay as it is.
    const HelpWords words = helpWords(system);
    return Command::tr(
               "Usage: harvelo-convert [OPTIONS] INPUT...\n"
               "\n"
               "Converts comma-separated text files into Excel workbooks (.xlsx). Every\n"
               "non-empty line becomes a row, starting at row 2, and every comma-separated\n"
               "field a cell. Each INPUT is written beside itself with .xlsx in place of\n"
               ".txt (notes.txt gives notes.xlsx); with -o, all INPUTs go into one workbook,\n"
               "a sheet each. An earlier workbook there is replaced only when the new one\n"
               "has been written completely.\n"
               "%1\n"
               "Options:\n"
               "  -o, --output PATH     write the workbook to PATH; with several INPUTs, one\n"
               "                        workbook with a sheet for each, named after its file\n"
               "                        (every INPUT is checked first: one that cannot be\n"
               "                        converted leaves no workbook)\n"
               "                          harvelo-convert jan.txt feb.txt mar.txt -o q1.xlsx\n"
               "                        - writes it to standard output, unless that is a\n"
               "                        terminal\n"
               "                          harvelo-convert list.txt -o - > list.xlsx\n"
               "  -d, --delimiter CHAR  the character between fields: , (the default) ; | or\n"
               "                        tab (also \\t), or any other ASCII character but a\n"
               "                        quote or a line break\n"
               "                          harvelo-convert -d ';' export.txt\n"
               "      --csv             quoted fields as Excel writes them: \"a,b\" is one\n"
               "                        field, \"\" inside quotes is one quote, quotes may\n"
               "                        hold line breaks\n"
               "                          harvelo-convert --csv report.csv\n"
               "      --split           lines past a sheet's last row (1,048,575 lines from\n"
               "                        row 2) go on in row 2 of a further sheet: Sheet1,\n"
               "                        Sheet2 …, or a, a (2) … with several INPUTs; a\n"
               "                        record of --csv is never cut between two sheets\n"
               "                          harvelo-convert --split export-2025.txt\n"
               "  -e, --encoding NAME   utf-8 (the default; a byte-order mark is honoured),\n"
               "                        utf-16 (by its byte-order mark; without one,\n"
               "                        little-endian), utf-16le, utf-16be, windows-1258\n"
               "                        or windows-1252\n"
               "                          harvelo-convert -e windows-1258 danhsach.txt\n"
               "      --locale NAME     read numbers and dates as the locale NAME writes them\n"
               "                        (vi-VN, en-US, de-DE …), not as the user's own\n"
               "                        settings do; C reads only plain decimals with a point\n"
               "                          harvelo-convert --locale vi-VN -d ';' export.txt\n"
               "      --server NAME     the program that writes the workbook: harvelo (the\n"
               "                        default: harvelo-convert itself), or on Windows an\n"
               "                        installed one: excel, or another office program's\n"
               "                        programmatic identifier; it must be installed\n"
               "                          harvelo-convert --server excel list.txt\n"
               "      --cell-by-cell    with --server, send the cells one request each, as\n"
               "                        for a program that takes no arrays; without it they\n"
               "                        go up to 1,000 rows a request, far faster\n"
               "  -v, --verbose         print one line for each workbook written, with its\n"
               "                        sheets when it has several, and one naming the columns\n"
               "                        whose fields chose how numbers or dates are written;\n"
               "                        after a failure, one more line with the step that\n"
               "                        failed (such as saving the workbook)\n"
               "  -q, --quiet           no progress bar and no hints\n"
               "  -h, --help            show this help and exit\n"
               "      --version         show the version and exit\n"
               "\n"
               "A file that looks as if it needs -d or --csv is converted as it stands, with\n"
               "one hint on standard error; one refused as no UTF-8 that reads as another\n"
               "encoding gets a hint to its -e.\n"
               "\n"
               "%2")
        .arg(words.inputs, words.exitStatus);
}

namespace {

// Worded to follow "quoted field holds". A character without a case here is shown in single
// quotes: | gives '|'.
QString delimiterName(char delimiter) {
    switch (delimiter) {
        case ',':
            return Command::tr("a comma");
        case ';':
            return Command::tr("a semicolon");
        case '\t':
            return Command::tr("a tab");
        default:
            return QStringLiteral("'%1'").arg(QLatin1Char(delimiter));
    }
}

// Worded to follow a number, so without an article: "1 semicolon", "3 semicolons". A quoted
// character reads the same after any count, as in "2 '|'".
QString pluralDelimiterName(char delimiter, int count) {
    switch (delimiter) {
        case ';':
            return count == 1 ? Command::tr("semicolon") : Command::tr("semicolons");
        case '\t':
            return count == 1 ? Command::tr("tab") : Command::tr("tabs");
        default:
            return QStringLiteral("'%1'").arg(QLatin1Char(delimiter));
    }
}

// The name after -e in each text must be one that encodingFromName in commandline.cpp accepts, or
// following the advice would end in a usage error.
QString encodingHintText(harvelo::TextEncoding encoding) {
    switch (encoding) {
        case harvelo::TextEncoding::Utf16LittleEndian:
            return Command::tr(
                "it reads as UTF-16 (little-endian) without a byte-order mark; try -e utf-16le");
        case harvelo::TextEncoding::Utf16BigEndian:
            return Command::tr(
                "it reads as UTF-16 (big-endian) without a byte-order mark; try -e utf-16be");
        case harvelo::TextEncoding::Windows1258:
            return Command::tr("it reads as Vietnamese in windows-1258; try -e windows-1258");
        // An encoding without a text, such as Windows1252, gives an empty string, which hintText
        // passes on as no hint.
        default:
            return QString();
    }
}

}  // namespace

// Advice already followed is left out: a case that would name an option first looks in `givenBy`
// and breaks to the empty string at the end when that option is in force. Each case breaks or
// returns, so none runs into the next.
QString hintText(const harvelo::FormatHint& hint, const CommandLine& givenBy) {
    using Kind = harvelo::FormatHint::Kind;
    switch (hint.kind) {
        case Kind::None:
            break;
        case Kind::QuotedDelimiter:
            if (givenBy.format.quoted)
                break;
            return Command::tr("line %1: quoted field holds %2; --csv reads it as one field")
                .arg(hint.line)
                .arg(delimiterName(hint.delimiter));
        case Kind::QuotedLineBreak:
            if (givenBy.format.quoted)
                break;
            return Command::tr(
                       "line %1: quoted field runs over a line break; --csv reads it "
                       "as one cell")
                .arg(hint.line);
        case Kind::OtherDelimiter:
            // Asks whether -d was given, not which character it chose: -d , silences the hint too.
            if (givenBy.delimiterGiven)
                break;
            // A count of 4 with ; gives "every line has 4 semicolons; try -d ';'". The quotes keep
            // a POSIX shell from taking ; or | as its own; a tab becomes the word that -d
            // understands.
            return Command::tr("no commas, but every line has %1 %2; try -d %3")
                .arg(hint.count)
                .arg(pluralDelimiterName(hint.delimiter, hint.count),
                     hint.delimiter == '\t'
                         ? QStringLiteral("tab")
                         : QStringLiteral("'%1'").arg(QLatin1Char(hint.delimiter)));
        case Kind::OtherEncoding:
            // Compares the value alone, so an explicit -e utf-8 still gets the hint, unlike -d
            // above.
            if (givenBy.format.encoding != harvelo::TextEncoding::Utf8)
                break;
            return encodingHintText(hint.encoding);
    }
    return QString();
}

namespace {

// "C, E" for the columns whose `part` told `told`.
QString columnsTelling(const harvelo::TableReading& reading, bool dates, harvelo::Told told) {
    // `dates` chooses which of a column's two readings is compared with `told`; the names come out
    // in column order.
    QStringList names;
    for (size_t c = 0; c < reading.columns.size(); ++c) {
        const harvelo::ColumnReading& column = reading.columns[c];
        if ((dates ? column.dates : column.numbers) == told)
            names << harvelo::columnName(int(c));
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

QString readingText(const harvelo::TableReading& reading) {
    using harvelo::Told;
    // Told::First means a decimal point for numbers but day first for dates, Told::Second a
    // decimal comma but month first. A column can be named twice, once for its numbers and once
    // for its dates.
    QStringList parts;
    // An empty list drops its whole phrase. Numbers told First in C and E and dates told Second in
    // B give "numbers with a decimal point in C, E; dates month first in B".
    if (const QString c = columnsTelling(reading, false, Told::First); !c.isEmpty())
        parts << Command::tr("numbers with a decimal point in %1").arg(c);
    if (const QString c = columnsTelling(reading, false, Told::Second); !c.isEmpty())
        parts << Command::tr("numbers with a decimal comma in %1").arg(c);
    if (const QString c = columnsTelling(reading, true, Told::First); !c.isEmpty())
        parts << Command::tr("dates day first in %1").arg(c);
    if (const QString c = columnsTelling(reading, true, Told::Second); !c.isEmpty())
        parts << Command::tr("dates month first in %1").arg(c);
    return parts.join(QStringLiteral("; "));
}

QString conflictText(const harvelo::ReadingConflict& conflict) {
    // The earlier line first.
    if (conflict.secondLine < conflict.firstLine) {
        harvelo::ReadingConflict swapped = conflict;
        std::swap(swapped.first, swapped.second);
        std::swap(swapped.firstLine, swapped.secondLine);
        // Goes one level deep at most: after the swap secondLine is the greater, and equal lines
        // do not enter this branch.
        return conflictText(swapped);
    }
    // The first arg() fills %1 and %2 together, each later one the lowest number left, so the
    // calls must keep the order of the placeholders.
    return Command::tr(
               "column %1: \"%2\" on line %3 but \"%4\" on line %5; what reads both "
               "ways is kept as text")
        .arg(harvelo::columnName(conflict.column), conflict.first)
        .arg(conflict.firstLine)
        .arg(conflict.second)
        .arg(conflict.secondLine);
}

}  // namespace harvelo
