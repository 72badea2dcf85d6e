#!/usr/bin/python3
"""Prints what a workbook's first sheet says about its layout, as JSON.

    sheetlayout.py WORKBOOK

{"widths": {"B": 59.43, ...}, "ignored": [{"sqref": "A2:G6", ...}], "dimension": "A2:G6"}:
the columns given a width of their own, as openpyxl reads them, and the sheet's
ignoredError elements (which openpyxl does not keep) as its XML has them.
"""
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"

sheet = openpyxl.load_workbook(sys.argv[1]).active
widths = {letter: d.width for letter, d in sheet.column_dimensions.items() if d.customWidth}
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))
ignored = [dict(e.attrib) for e in root.iter(MAIN + "ignoredError")]
print(json.dumps({"widths": widths, "ignored": ignored, "dimension": sheet.dimensions}))
