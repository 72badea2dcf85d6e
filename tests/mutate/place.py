#!/usr/bin/env python3
"""Finds a mutant's line: the line number in the table is where the text was
when the row was written, and edits above it move it. A row is found at the
line nearest to that number that holds its text; it is stale only when its
file holds the text nowhere (the guard itself changed, so the row needs a
look).

Usage:
  place.py apply FILE LINE OLD NEW   replace OLD by NEW on the nearest line
  place.py check TABLE ROOT          every row found (exit 1 and the stale ones)
  place.py refresh TABLE ROOT        rewrite the table's line numbers
"""
import sys


def nearest(lines, hint, text):
    """The 1-based number of the line holding text nearest to hint, or None."""
    found = [n for n, line in enumerate(lines, 1) if text in line]
    return min(found, key=lambda n: (abs(n - hint), n)) if found else None


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def rows(table):
    """(index in the table's lines, fields) for each row of the table."""
    with open(table, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for index, line in enumerate(lines):
        if line.strip() and not line.startswith("#"):
            yield lines, index, (line.split("\t") + [""] * 5)[:5]


def apply(path, hint, old, new):
    lines = read_lines(path)
    line = nearest(lines, int(hint), old)
    if line is None:
        sys.exit(f"{path} does not hold {old!r}")
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def check(table, root, refresh=False):
    stale = []
    table_lines = None
    for table_lines, index, fields in rows(table):
        name, place, old = fields[0], fields[1], fields[2]
        path, _, hint = place.rpartition(":")
        try:
            line = nearest(read_lines(f"{root}/{path}"), int(hint), old)
        except OSError:
            line = None
        if line is None:
            stale.append(f"{name}: {path} holds {old!r} nowhere")
        elif refresh:
            parts = table_lines[index].split("\t")
            parts[1] = f"{path}:{line}"
            table_lines[index] = "\t".join(parts)
    if refresh and table_lines is not None:
        with open(table, "w", encoding="utf-8") as f:
            f.write("\n".join(table_lines))
    for text in stale:
        print(f"stale mutant {text}; look at the row in {table}", file=sys.stderr)
    return not stale


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "apply":
        apply(*arguments)
    elif command in ("check", "refresh"):
        sys.exit(0 if check(*arguments, refresh=command == "refresh") else 1)
    else:
        sys.exit(__doc__)
