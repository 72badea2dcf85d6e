#include "helptext.h"

#include "helpwords.h"

QString helpText() {
    const HelpWords words = helpWords();
    return Command::
        tr("Usage: harvelo-convert [OPTIONS] INPUT...\n"
           "\n"
           "Converts comma-separated text files into Excel workbooks (.xlsx). Every\n"
           "non-empty line becomes a row, starting at row 2, and every comma-separated\n"
           "field a cell. Each INPUT is written beside itself with .xlsx in place of\n"
           ".txt (notes.txt gives notes.xlsx); with -o, all INPUTs go into one workbook,\n"
           "a sheet each. An earlier workbook there is replaced only when the new one\n"
           "has been written completely. INPUT - reads standard input; it needs -o, as\n"
           "does an INPUT that is not a regular file (%1). Nothing\n"
           "is converted when an output would replace an input, another input's\n"
           "workbook, or anything but a regular file.\n"
           "\n"
           "Options:\n"
           "  -o, --output PATH     write the workbook to PATH; with several INPUTs, one\n"
           "                        workbook with a sheet for each, named after its file\n"
           "                        (every INPUT is checked first: one that cannot be\n"
           "                        converted leaves no workbook)\n"
           "                          harvelo-convert jan.txt feb.txt mar.txt -o q1.xlsx\n"
           "                        - writes it to standard output, unless that is a terminal\n"
           "                          harvelo-convert list.txt -o - > list.xlsx\n"
           "  -d, --delimiter CHAR  the character between fields: , (the default) ; | or\n"
           "                        tab (also \\t), or any other ASCII character but a\n"
           "                        quote or a line break\n"
           "                          harvelo-convert -d ';' export.txt\n"
           "      --csv             quoted fields as Excel writes them: \"a,b\" is one field,\n"
           "                        \"\" inside quotes is one quote, quotes may hold line breaks\n"
           "                          harvelo-convert --csv report.csv\n"
           "      --split           lines past a sheet's last row (1,048,575 lines from\n"
           "                        row 2) go on in row 2 of a further sheet: Sheet1,\n"
           "                        Sheet2 …, or a, a (2) … with several INPUTs; a record\n"
           "                        of --csv is never cut between two sheets\n"
           "                          harvelo-convert --split export-2025.txt\n"
           "  -e, --encoding NAME   utf-8 (the default; a byte-order mark is honoured),\n"
           "                        utf-16 (byte-order mark required), windows-1258 or\n"
           "                        windows-1252\n"
           "                          harvelo-convert -e windows-1258 danhsach.txt\n"
           "      --server NAME     the program that writes the workbook: harvelo (the\n"
           "                        default: harvelo-convert itself), or on Windows an\n"
           "                        installed one: excel, or another office program's\n"
           "                        programmatic identifier; it must be installed\n"
           "                          harvelo-convert --server excel list.txt\n"
           "      --cell-by-cell    with --server, send the cells one request each, as\n"
           "                        for a program that takes no arrays; without it they\n"
           "                        go up to 1,000 rows a request, far faster\n"
           "  -v, --verbose         print one line for each workbook written, with its\n"
           "                        sheets when it has several; after a failure, one\n"
           "                        more line with the step that failed (such as\n"
           "                        saving the workbook)\n"
           "  -q, --quiet           no progress bar and no hints\n"
           "  -h, --help            show this help and exit\n"
           "      --version         show the version and exit\n"
           "\n"
           "A file that looks as if it needs -d or --csv is converted as it stands, with\n"
           "one hint on standard error (%2).\n"
           "\n"
           "Exit status: 0 when every input was converted, 1 when any failed (the\n"
           "others are still converted, unless they share its workbook)%3,\n"
           "2 for wrong usage.\n")
            .arg(words.notRegularFile, words.pipeExample, words.stopped);
}

namespace {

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

}  // namespace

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
            if (givenBy.delimiterGiven)
                break;
            return Command::tr("no commas, but every line has %1 %2; try -d %3")
                .arg(hint.count)
                .arg(pluralDelimiterName(hint.delimiter, hint.count),
                     hint.delimiter == '\t'
                         ? QStringLiteral("tab")
                         : QStringLiteral("'%1'").arg(QLatin1Char(hint.delimiter)));
    }
    return QString();
}
