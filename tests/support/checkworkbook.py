#!/usr/bin/python3
"""Compares a workbook's first sheet, cell by cell, with the text it came from.

    checkworkbook.py EXPECTED WORKBOOK            read the workbook with openpyxl
    checkworkbook.py EXPECTED WORKBOOK --csv CSV  read LibreOffice's CSV export of it
    checkworkbook.py --dump WORKBOOK              print every cell as JSON instead

EXPECTED is UTF-8 text: line k (LF-separated) holds row k + 1 as comma-separated
fields, row 1 is empty. A text cell must read back as its field once "_xHHHH_"
escapes are decoded the way Excel does; a number cell must print as its field
with its format's decimal places. openpyxl cells must be of type "s" or "n"
(never a formula). Prints "ROWS CELLS" on success; otherwise the first
differences on standard error, with exit status 1.

--dump prints {"A2": [TYPE, TEXT], ...} in ASCII-only JSON, so that a reader
cannot drop a leading U+FEFF (Qt's UTF-8 decoding does).

Before openpyxl reads a workbook, every part of it must be valid against the
schemas (validatexlsx.py); otherwise the failing parts go to standard error,
with exit status 1. LibreOffice's CSV export is compared without that: the
workbook it came from was checked when it was written.
"""
import csv
import json
import re
import sys

import validatexlsx

ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")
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


def dump(workbook):
    cells = {}
    for row, texts in enumerate(openpyxl_rows(workbook), start=1):
        for column, (data_type, text) in enumerate(texts):
            if data_type:
                cells["%s%d" % (column_letters(column), row)] = [data_type, text]
    json.dump(cells, sys.stdout, ensure_ascii=True)
    return 0


def main(argv):
    from_csv = len(argv) > 4 and argv[3] == "--csv"
    if not from_csv:  # the workbook is argv[2] with or without --dump
        problems = validatexlsx.validate(argv[2])
        if problems:
            sys.stderr.write(problems + "\n")
            return 1
    if argv[1] == "--dump":
        return dump(argv[2])
    expected_path, workbook = argv[1], argv[2]
    if from_csv:
        rows = csv_rows(argv[4])
    else:
        rows = ([text for _, text in texts] for texts in openpyxl_rows(workbook))
    with open(expected_path, encoding="utf-8", newline="") as stream:
        expected_text = stream.read()
    expected = expected_text.split("\n")
    while expected and not trimmed(expected[-1].split(",")):
        expected.pop()

    problems = []
    count = 0
    cells = 0
    try:
        for count, actual in enumerate(rows, start=1):
            want = [] if count == 1 else (expected[count - 2].split(",") if count - 2 < len(expected) else [])
            got, want = trimmed(actual), trimmed(want)
            cells += sum(1 for text in got if text != "")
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
    print(count, cells)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
