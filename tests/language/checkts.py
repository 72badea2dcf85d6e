"""Checks a Qt Linguist .ts file: every text of ours has a finished, non-empty
translation with the same placeholders (%1, %2 ..., %n) as its source, and the
texts of the context MainWindow (the window's own, shown as they stand) are
"translated" into themselves.

Usage: checkts.py FILE.ts
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# The form's texts and the open dialog's, which the window shows as they are.
UNTRANSLATED_CONTEXT = "MainWindow"


def placeholders(text):
    return sorted(re.findall(r"%(?:\d+|n)", text or ""))


def problems(path):
    found = []
    for context in ElementTree.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            where = f"{name}: {source!r}"
            kind = translation.get("type")
            text = translation.text or ""
            if name == UNTRANSLATED_CONTEXT:
                if text != source or kind:
                    found.append(
                        f"{where}: the window's own texts stay as they are (translation = "
                        f"source); a new message of the window belongs in Window::tr()")
                continue
            if kind in ("unfinished", "vanished", "obsolete") or not text.strip():
                found.append(f"{where}: no finished translation ({kind or 'empty'})")
            elif placeholders(text) != placeholders(source):
                found.append(f"{where}: placeholders {placeholders(source)} in the source, "
                             f"{placeholders(text)} in the translation {text!r}")
            elif source.endswith(" ") != text.endswith(" ") or (
                    source.endswith("\n") != text.endswith("\n")):
                found.append(f"{where}: the translation {text!r} ends otherwise than its source")
    return found


def main():
    found = problems(sys.argv[1])
    for problem in found:
        print(problem, file=sys.stderr)
    if found:
        print(f"{len(found)} text(s) to fix in {sys.argv[1]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
