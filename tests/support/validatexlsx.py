#!/usr/bin/python3
"""Validates every XML part of a workbook against the ECMA-376 transitional
schemas in tests/data/ooxml-schemas, with xmllint.

    validatexlsx.py WORKBOOK          an .xlsx file, or a folder it was unpacked into
    validatexlsx.py --part NAME FILE  one part, NAME as in the package
                                      ("xl/worksheets/sheet1.xml"); FILE "-" is standard input

Prints nothing and exits 0 when every part is valid. Otherwise prints one line
per failing part, "PART: line N: first error", on standard error and exits 1.

Spreadsheet programs refuse (or offer to "repair") an element out of schema
order or an attribute value outside its type, which lenient readers such as
openpyxl and LibreOffice accept. Parts without a schema here are checked for
well-formedness only: docProps/core.xml (its schema imports Dublin Core
schemas that are not here) and the theme (DrawingML).

readworkbook.py calls validate() before reading a workbook.
"""
import os
import re
import subprocess
import sys
import threading
import zipfile

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data",
                       "ooxml-schemas")

PART_SCHEMAS = [
    (re.compile(r"xl/worksheets/sheet\d+\.xml"), "sml-sheet.xsd"),
    (re.compile(r"xl/styles\.xml"), "sml-styles.xsd"),
    (re.compile(r"xl/workbook\.xml"), "sml-workbook.xsd"),
    (re.compile(r"xl/sharedStrings\.xml"), "sml-sharedStringTable.xsd"),
    (re.compile(r"\[Content_Types\]\.xml"), "opc-contentTypes.xsd"),
    (re.compile(r"(.+/)?_rels/[^/]*\.rels"), "opc-relationships.xsd"),
    (re.compile(r"docProps/app\.xml"), "shared-documentPropertiesExtended.xsd"),
]

# xmllint's messages name elements with their namespace in braces; the
# spreadsheet one is on almost every element and only hides the name.
NAMESPACE_NAMES = [
    ("{http://schemas.openxmlformats.org/spreadsheetml/2006/main}", ""),
    ("{http://www.w3.org/XML/1998/namespace}", "xml:"),
]
KEPT_ERROR_BYTES = 8192


def schema_for(part):
    for pattern, schema in PART_SCHEMAS:
        if pattern.fullmatch(part):
            return schema
    return None


def is_xml_part(part):
    return part.endswith(".xml") or part.endswith(".rels")


def first_error(messages):
    lines = [line for line in messages.splitlines() if line.strip()]
    # libxml2 prints "Unimplemented block at xmlschemas.c" in stream mode
    # before some valid errors; it is not about the part.
    errors = [line for line in lines if "error" in line and not line.startswith("Unimplemented")]
    line = (errors or lines or ["xmllint failed without a message"])[0]
    match = re.match(r"-:(\d+): (?:element \S+: )?(.*)", line)
    if match:
        line = "line %s: %s" % match.groups()
    for namespace, prefix in NAMESPACE_NAMES:
        line = line.replace(namespace, prefix)
    return line


def validate_part(part, source):
    """The first error of one part read from the binary stream `source`, or None."""
    schema = schema_for(part)
    # --stream validates while reading: memory stays flat on a million-row
    # sheet (a whole tree of a 110 MB sheet takes 2 GB), and the time is a
    # small part of what openpyxl takes to read the same sheet.
    args = ["xmllint", "--noout", "--stream"]
    if schema:
        args += ["--schema", os.path.join(SCHEMAS, schema)]
    try:
        process = subprocess.Popen(args + ["-"], stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except OSError as error:
        return "%s: cannot run xmllint (Debian package libxml2-utils): %s" % (part, error)
    # Read the messages while writing, or a part with an error in every cell
    # fills the pipe and both sides wait; keep only the start.
    kept = []

    def drain():
        kept.append(process.stderr.read(KEPT_ERROR_BYTES))
        while process.stderr.read(65536):
            pass

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        while True:
            chunk = source.read(1 << 20)
            if not chunk:
                break
            process.stdin.write(chunk)
        process.stdin.close()
    except BrokenPipeError:  # xmllint stopped early; its messages say why
        pass
    status = process.wait()
    reader.join()
    process.stderr.close()
    if status == 0:
        return None
    messages = kept[0].decode("utf-8", "replace")
    what = "does not match %s" % schema if schema else "is not well-formed XML"
    return "%s %s: %s" % (part, what, first_error(messages))


def package_parts(path):
    """(name, opener) for every XML part of an .xlsx file or an unpacked folder."""
    if os.path.isdir(path):
        for folder, _, files in os.walk(path):
            for name in sorted(files):
                full = os.path.join(folder, name)
                part = os.path.relpath(full, path).replace(os.sep, "/")
                if is_xml_part(part):
                    yield part, (lambda full=full: open(full, "rb"))
        return
    book = zipfile.ZipFile(path)
    for info in book.infolist():
        if not info.is_dir() and is_xml_part(info.filename):
            yield info.filename, (lambda info=info: book.open(info))


def validate(path):
    """None when every XML part of the workbook at `path` is valid; otherwise
    one line per failing part, each with the part's name and its first error."""
    problems = []
    try:
        parts = list(package_parts(path))
    except (OSError, zipfile.BadZipFile) as error:
        return "%s: cannot open the workbook: %s" % (path, error)
    if not parts:
        return "%s: the workbook holds no XML parts" % path
    for part, open_part in parts:
        try:
            with open_part() as source:
                problem = validate_part(part, source)
        except (OSError, zipfile.BadZipFile) as error:
            problem = "%s: cannot read the part: %s" % (part, error)
        if problem:
            problems.append(problem)
    return "\n".join(problems) or None


def main(argv):
    if len(argv) == 4 and argv[1] == "--part":
        if argv[3] == "-":
            problem = validate_part(argv[2], sys.stdin.buffer)
        else:
            with open(argv[3], "rb") as source:
                problem = validate_part(argv[2], source)
    elif len(argv) == 2:
        problem = validate(argv[1])
    else:
        sys.stderr.write(__doc__)
        return 2
    if problem:
        sys.stderr.write(problem + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
