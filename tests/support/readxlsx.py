#!/usr/bin/python3
"""Prints every cell of a workbook as JSON, read by openpyxl (not by our code),
once every part of it is valid against the schemas (validatexlsx.py).

Output: {"sheets": [{"title": ..., "cells": {"A2": {"type": "n"|"s"|..., "value": ...,
"format": ...}}}]}
"""
import json
import sys

import openpyxl

import validatexlsx


def main(path):
    problems = validatexlsx.validate(path)
    if problems:
        sys.exit(problems)
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells[cell.coordinate] = {
                    "type": cell.data_type,
                    "value": cell.value,
                    "format": cell.number_format,
                }
        sheets.append({"title": ws.title, "cells": cells})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
