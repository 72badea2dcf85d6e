#!/usr/bin/python3
"""Reads a workbook with openpyxl (not with our code) and prints or checks what
it holds.

    readworkbook.py cells WORKBOOK                    every cell of every sheet, as JSON
    readworkbook.py shown WORKBOOK                    the first sheet's cells as shown, as JSON
    readworkbook.py compare EXPECTED WORKBOOK         the first sheet against a text
    readworkbook.py compare EXPECTED WORKBOOK --csv CSV
                                                      LibreOffice's CSV export of it instead
    readworkbook.py layout WORKBOOK                   the first sheet's column widths and
                                                      ignored errors, as JSON

cells: {"sheets": [{"title": ..., "cells": {"A2": {"type": "n"|"s"|..., "value": ...,
"format": ...}}}]}

shown: {"A2": [TYPE, TEXT], ...} in ASCII-only JSON, so that a reader cannot drop
a leading U+FEFF (Qt's UTF-8 decoding does). TEXT is the cell as a spreadsheet
shows it: "_xHHHH_" escapes decoded, a number printed with its format's places.

compare: EXPECTED is UTF-8 text: line k (LF-separated) holds row k + 1 as
comma-separated fields, row 1 is empty. A text cell must read back as its field
once escapes are decoded; a number cell must print as its field. openpyxl cells
must be of type "s" or "n" (never a formula). Prints "ROWS CELLS" on success;
otherwise the first differences on standard error, with exit status 1.

layout: {"widths": {"B": 59.43, ...}, "ignored": [{"sqref": "A2:G6", ...}],
"dimension": "A2:G6"}: the columns given a width of their own, as openpyxl reads
them, and the sheet's ignoredError elements (which openpyxl does not keep) as its
XML has them.

Before openpyxl reads a workbook, every part of it must be valid against the
schemas (validatexlsx.py); otherwise the failing parts go to standard error,
with exit status 1. LibreOffice's CSV export is compared without that: the
workbook it came from was checked when it was written.
"""
import csv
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


def trimmed(fields):
    end = len(fields)
    while end > 0 and fields[end - 1] == "":
        end -= 1
    return fields[:end]


def openpyxl_rows(path):
    # openpyxl's own sheet parser, without building a cell object per cell: a
    # million rows take seconds rather than minutes.
    import openpyxl
    from openpyxl.cell.read_only import ReadOnlyCell
    from openpyxl.worksheet._reader import WorkSheetParser

    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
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
            texts = []
            for cell in cells:
                value, data_type = cell["value"], cell["data_type"]
                while len(texts) < cell["column"] - 1:
                    texts.append(("", ""))
                if value is None:
                    texts.append(("", ""))
                elif data_type == "s":
                    texts.append(("s", decode_escapes(value)))
                elif data_type == "n":
                    style = cell["style_id"]
                    if style not in formats:
                        formats[style] = ReadOnlyCell(sheet, 1, 1, None, "n", style).number_format
                    texts.append(("n", shown_number(value, formats[style])))
                else:
                    texts.append((data_type, "<%s cell %r>" % (data_type, value)))
            yield texts


def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as stream:
        yield from csv.reader(stream)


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
    for row, texts in enumerate(openpyxl_rows(workbook), start=1):
        for column, (data_type, text) in enumerate(texts):
            if data_type:
                found["%s%d" % (column_letters(column), row)] = [data_type, text]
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


def compare(expected_path, workbook, csv_path=None):
    if csv_path:
        rows = csv_rows(csv_path)
    else:
        rows = ([text for _, text in texts] for texts in openpyxl_rows(workbook))
    with open(expected_path, encoding="utf-8", newline="") as stream:
        expected_text = stream.read()
    expected = expected_text.split("\n")
    while expected and not trimmed(expected[-1].split(",")):
        expected.pop()

    problems = []
    count = 0
    cell_count = 0
    try:
        for count, actual in enumerate(rows, start=1):
            want = [] if count == 1 else (expected[count - 2].split(",") if count - 2 < len(expected) else [])
            got, want = trimmed(actual), trimmed(want)
            cell_count += sum(1 for text in got if text != "")
            if got != want and len(problems) < MAX_REPORTED:
                for column, (a, b) in enumerate(zip(got + [None] * len(want), want + [None] * len(got))):
                    if a != b:
                        problems.append("row %d column %d: got %r, expected %r"
                                        % (count, column + 1, (a or "")[:80], (b or "")[:80]))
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


MODES = {"cells": cells, "shown": shown, "layout": layout, "compare": compare}


def main(argv):
    args = argv[1:]
    csv_path = None
    if args[:1] == ["compare"] and len(args) == 5 and args[3] == "--csv":
        csv_path = args.pop()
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
    return MODES[args[0]](*args[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
