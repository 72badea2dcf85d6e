#!/usr/bin/python3
"""Reads a workbook with openpyxl (not with our code) and prints or checks what
it holds.

    readworkbook.py cells WORKBOOK                    every cell of every sheet, as JSON
    readworkbook.py shown WORKBOOK                    the first sheet's cells as shown, as JSON
    readworkbook.py compare EXPECTED WORKBOOK         the first sheet against a text
    readworkbook.py compare EXPECTED WORKBOOK --sheet N
                                                      sheet N (from 0) instead
    readworkbook.py compare EXPECTED WORKBOOK --csv CSV
                                                      LibreOffice's CSV export of it instead
    readworkbook.py titles WORKBOOK                   the sheets' titles, one a line
    readworkbook.py layout WORKBOOK                   the first sheet's column widths and
                                                      ignored errors, as JSON

cells: {"sheets": [{"title": ..., "cells": {"A2": {"type": "n"|"s"|..., "value": ...,
"format": ...}}}]}

shown: {"A2": [TYPE, TEXT], ...} in ASCII-only JSON, so that a reader cannot drop
a leading U+FEFF (Qt's UTF-8 decoding does). TEXT is the cell as a spreadsheet
shows it: "_xHHHH_" escapes decoded, a number printed with its format's places.

compare: EXPECTED is UTF-8 text: line k (LF-separated) holds row k + 1 as
comma-separated fields, row 1 is empty. Each field must come back as the cell
the conversion's rule makes of it, worked out here on its own: a plain decimal
(an optional "-", "0" or an integer part without a leading zero, optionally "."
and 1 to 30 digits, at most 15 significant digits, not a negative zero) is a
number cell ("n") holding that value in the format that shows it as written
("0.00" for two places; "General", or "0" past 11 digits, without a point);
any other field is a text cell ("s") holding the field once escapes are
decoded. A cell of another type (a formula, a date, an error) never matches.
Prints "ROWS CELLS" on success; otherwise the first differences on standard
error, with exit status 1.

compare --csv: LibreOffice's export of the workbook, written with every text
cell quoted ("Quote all text cells") and numbers as shown: a text must come
back quoted and unchanged, a number unquoted and as written.

layout: {"widths": {"B": 59.43, ...}, "ignored": [{"sqref": "A2:G6", ...}],
"dimension": "A2:G6"}: the columns given a width of their own, as openpyxl reads
them, and the sheet's ignoredError elements (which openpyxl does not keep) as its
XML has them.

Before openpyxl reads a workbook, every part of it must be valid against the
schemas (validatexlsx.py); otherwise the failing parts go to standard error,
with exit status 1. LibreOffice's CSV export is compared without that: the
workbook it came from was checked when it was written.
"""
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import validatexlsx

ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
MAX_REPORTED = 8


def decode_escapes(text):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


def shown_number(value, number_format):
    if number_format == "General":
        if float(value).is_integer():
            return str(int(value))
        return repr(float(value))
    match = re.fullmatch(r"0(?:\.(0+))?", number_format)
    if not match:
        raise ValueError("unexpected number format %r" % number_format)
    decimals = len(match.group(1) or "")
    return "%.*f" % (decimals, value)


# A plain decimal as the conversion stores it as a number (see compare above).
PLAIN_DECIMAL = re.compile(r"-?(?:0|[1-9][0-9]*)(?:\.([0-9]{1,30}))?")
MAX_SIGNIFICANT_DIGITS = 15
MAX_GENERAL_DIGITS = 11

# A cell as compare sees it: (TYPE, VALUE, FORMAT). TYPE is "s" with the text
# (escapes decoded), "n" with the number as a float and its number format, ""
# for no cell, or openpyxl's type for anything else.
NO_CELL = ("", None, None)


def trimmed(cells):
    end = len(cells)
    while end > 0 and cells[end - 1] == NO_CELL:
        end -= 1
    return cells[:end]


def openpyxl_rows(path, sheet_index=0):
    """A sheet's rows from row 1 on, each a list of cells from column A."""
    # openpyxl's own sheet parser, without building a cell object per cell: a
    # million rows take seconds rather than minutes.
    import openpyxl
    from openpyxl.cell.read_only import ReadOnlyCell
    from openpyxl.worksheet._reader import WorkSheetParser

    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[sheet_index]
    formats = {}
    with sheet._get_source() as source:
        parser = WorkSheetParser(source, sheet._shared_strings, epoch=book.epoch,
                                 date_formats=book._date_formats)
        expected_row = 1
        for index, cells in parser.parse():
            while expected_row < index:
                expected_row += 1
                yield []
            expected_row += 1
            row = []
            for cell in cells:
                value, data_type = cell["value"], cell["data_type"]
                while len(row) < cell["column"] - 1:
                    row.append(NO_CELL)
                if value is None:
                    row.append(NO_CELL)
                elif data_type == "s":
                    row.append(("s", decode_escapes(value), None))
                elif data_type == "n":
                    style = cell["style_id"]
                    if style not in formats:
                        formats[style] = ReadOnlyCell(sheet, 1, 1, None, "n", style).number_format
                    row.append(("n", float(value), formats[style]))
                else:
                    row.append((data_type, value, None))
            yield row


def shown_text(cell):
    data_type, value, number_format = cell
    if data_type == "s":
        return value
    if data_type == "n":
        return shown_number(value, number_format)
    return "<%s cell %r>" % (data_type, value)


# One field of LibreOffice's CSV and what ends it: a quoted field (group 1) or
# an unquoted one (group 3).
CSV_FIELD = re.compile(r'"((?:[^"]|"")*)"(,|\n|$)|([^,"\n]*)(,|\n|$)')


def csv_rows(path):
    """LibreOffice's CSV export with every text quoted, as rows of cells: a
    quoted field is a text ("s"), an unquoted one a number ("n") as shown."""
    with open(path, newline="", encoding="utf-8") as stream:
        text = stream.read()
    row = []
    at = 0
    while at < len(text):
        match = CSV_FIELD.match(text, at)
        if not match or match.end() == at:
            raise ValueError("no CSV field at character %d: %r" % (at, text[at:at + 40]))
        if match.group(1) is not None:
            row.append(("s", match.group(1).replace('""', '"'), None))
            end = match.group(2)
        else:
            row.append(("n", match.group(3), None) if match.group(3) else NO_CELL)
            end = match.group(4)
        at = match.end()
        if end != ",":
            yield row
            row = []


def expected_cell(field, shown):
    """The cell the conversion makes of a field; with `shown`, a number is its
    text as shown (LibreOffice's CSV) rather than its value and format."""
    if field == "":
        return NO_CELL
    match = PLAIN_DECIMAL.fullmatch(field)
    if match:
        significant = field.lstrip("-").replace(".", "").lstrip("0")
        negative_zero = field.startswith("-") and not significant
        if len(significant) <= MAX_SIGNIFICANT_DIGITS and not negative_zero:
            if shown:
                return ("n", field, None)
            places = match.group(1)
            if places:
                number_format = "0." + "0" * len(places)
            elif len(field.lstrip("-")) <= MAX_GENERAL_DIGITS:
                number_format = "General"
            else:
                number_format = "0"
            return ("n", float(field), number_format)
    return ("s", field, None)


def describe(cell):
    data_type, value, number_format = cell
    if data_type == "":
        return "no cell"
    if data_type == "s":
        return "text %r" % value[:80]
    if data_type == "n":
        return "number %r" % value + (" in format %r" % number_format if number_format else "")
    return "a %r cell holding %r" % (data_type, value)


def column_letters(index):
    name = ""
    index += 1
    while index > 0:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def cells(workbook):
    import openpyxl

    book = openpyxl.load_workbook(workbook)
    sheets = []
    for ws in book.worksheets:
        found = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                found[cell.coordinate] = {
                    "type": cell.data_type,
                    "value": cell.value,
                    "format": cell.number_format,
                }
        sheets.append({"title": ws.title, "cells": found})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False, default=str)
    return 0


def shown(workbook):
    found = {}
    for row, cells in enumerate(openpyxl_rows(workbook), start=1):
        for column, cell in enumerate(cells):
            if cell != NO_CELL:
                found["%s%d" % (column_letters(column), row)] = [cell[0], shown_text(cell)]
    json.dump(found, sys.stdout, ensure_ascii=True)
    return 0


def layout(workbook):
    import openpyxl

    sheet = openpyxl.load_workbook(workbook).active
    widths = {letter: d.width for letter, d in sheet.column_dimensions.items() if d.customWidth}
    root = ET.fromstring(zipfile.ZipFile(workbook).read("xl/worksheets/sheet1.xml"))
    ignored = [dict(e.attrib) for e in root.iter(MAIN + "ignoredError")]
    print(json.dumps({"widths": widths, "ignored": ignored, "dimension": sheet.dimensions}))
    return 0


def compare(expected_path, workbook, csv_path=None, sheet_index=0):
    rows = csv_rows(csv_path) if csv_path else openpyxl_rows(workbook, sheet_index)
    with open(expected_path, encoding="utf-8", newline="") as stream:
        expected = stream.read().split("\n")
    while expected and not expected[-1].strip(","):
        expected.pop()

    problems = []
    count = 0
    cell_count = 0
    try:
        for count, actual in enumerate(rows, start=1):
            fields = expected[count - 2].split(",") if 2 <= count <= len(expected) + 1 else []
            want = trimmed([expected_cell(field, bool(csv_path)) for field in fields])
            got = trimmed(actual)
            cell_count += sum(1 for cell in got if cell != NO_CELL)
            if got != want and len(problems) < MAX_REPORTED:
                padding = [NO_CELL] * abs(len(got) - len(want))
                pairs = zip(got + padding, want + padding)
                for column, (a, b) in enumerate(pairs):
                    if a != b:
                        problems.append("row %d column %d: got %s, expected %s"
                                        % (count, column + 1, describe(a), describe(b)))
                        break
    except Exception as error:  # a broken workbook: say where reading stopped
        problems.append("cannot read on after row %d: %s: %s" % (count, type(error).__name__, error))
        count = len(expected) + 1
    if count < len(expected) + 1:
        problems.append("the sheet ends at row %d; expected %d rows" % (count, len(expected) + 1))
    if problems:
        sys.stderr.write("\n".join(problems) + "\n")
        return 1
    print(count, cell_count)
    return 0


def titles(workbook):
    import openpyxl
    for title in openpyxl.load_workbook(workbook, read_only=True).sheetnames:
        print(title)


MODES = {"titles": titles, "cells": cells, "shown": shown, "layout": layout, "compare": compare}


def main(argv):
    args = argv[1:]
    csv_path = None
    sheet_index = 0
    if args[:1] == ["compare"] and len(args) == 5 and args[3] == "--csv":
        csv_path = args.pop()
        args.pop()
    if args[:1] == ["compare"] and len(args) == 5 and args[3] == "--sheet":
        sheet_index = int(args.pop())
        args.pop()
    if not args or args[0] not in MODES or len(args) != (3 if args[0] == "compare" else 2):
        sys.stderr.write(__doc__)
        return 2
    workbook = args[-1]
    if csv_path:
        return compare(args[1], workbook, csv_path)
    problems = validatexlsx.validate(workbook)
    if problems:
        sys.stderr.write(problems + "\n")
        return 1
    if args[0] == "compare":
        return compare(args[1], workbook, sheet_index=sheet_index)
    return MODES[args[0]](*args[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
