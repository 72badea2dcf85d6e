#!/usr/bin/env bash
# Fails when code of ours is outside the one namespace root harvelo::.
# Every named namespace at file level is harvelo or under it (harvelo::xlsx,
# harvelo::automation, ...); in the product's folders every declaration at
# file level is inside one, and only what C++ or Qt wants global stays out:
# main(), Qt's macros (Q_DECLARE_METATYPE), extern "C" entry points, forward
# declarations of others' classes (class QLabel;) and `using namespace
# harvelo;` above main(). Test programs may keep their own code global.
#
# Usage: namespaces.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||')
exec python3 - "${files[@]}" <<'PYTHON'
import re
import sys

PRODUCT = {"app", "automation", "cli", "common", "core", "spreadsheet", "translations", "xlsx"}
ROOT = "harvelo"
token_re = re.compile(r"""
    (?P<skip>//[^\n]*|/\*.*?\*/|^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<p>::|\S)
""", re.S | re.M | re.X)


def tokens(text):
    for m in token_re.finditer(text):
        if m.lastgroup in ("id", "p", "str", "num", "raw"):
            yield m.group(), text.count("\n", 0, m.start()) + 1


def namespace_at(ts, k):
    """ts[k] is 'namespace': its name and the index of its '{', or None."""
    j, parts = k + 1, []
    while j < len(ts) and re.match(r"[A-Za-z_]", ts[j][0]):
        parts.append(ts[j][0])
        j += 1
        if j < len(ts) and ts[j][0] == "::":
            j += 1
        else:
            break
    return ("::".join(parts), j) if j < len(ts) and ts[j][0] == "{" else None


failures = []
for path in sys.argv[1:]:
    ts = list(tokens(open(path, encoding="utf-8").read()))
    product = path.split("/")[0] in PRODUCT
    stack = []  # per open brace: the namespace it opens (None: another brace)
    k = 0
    while k < len(ts):
        word, line = ts[k]
        rooted = any(n is not None and (n == ROOT or n.startswith(ROOT + "::")) for n in stack)
        outside = not rooted and all(n is not None for n in stack)  # at file level or in a non-harvelo namespace
        if word == "namespace" and (k == 0 or ts[k - 1][0] != "using") and namespace_at(ts, k):
            name, brace = namespace_at(ts, k)
            if outside and not stack:
                if name and name.split("::")[0] not in (ROOT, "std"):
                    failures.append(f"{path}:{line}: namespace {name} is not under {ROOT}::")
                elif not name and product:
                    failures.append(f"{path}:{line}: an unnamed namespace outside {ROOT}::")
            stack.append(name)
            k = brace + 1
            continue
        if word == "{":
            stack.append(None)
        elif word == "}":
            if stack:
                stack.pop()
        elif product and not stack:
            # a declaration at file level: what may stay global, else a failure
            j, depth = k, 0
            while j < len(ts):
                w = ts[j][0]
                if w in "({[":
                    depth += 1
                elif w in ")}]":
                    depth -= 1
                if depth == 0 and (w == ";" or (w == ")" and re.match(r"Q[A-Z_]*_[A-Z_]+$|QT_", word))
                                   or (w == "{" and ts[j - 1][0] == ")")):
                    break
                if depth == 1 and w == "{" and ts[j - 1][0] == ")":
                    break
                j += 1
            j = min(j, len(ts) - 1)
            text = " ".join(w for w, _ in ts[k:j + 1])
            allowed = (re.match(r"(class|struct) \w+ ;$", text) or re.match(r"Q[A-Z_]*_|QT_", word)
                       or text.startswith('extern "C"') or text == f"using namespace {ROOT} ;"
                       or (path.endswith("main.cpp") and re.match(r"int main \(", text)))
            if not allowed:
                failures.append(f"{path}:{line}: outside namespace {ROOT}: {text[:70]}")
            # skip the declaration, braces included
            while k < j:
                k += 1
            if ts[j][0] == "{":
                stack.append(None)
        k += 1

for f in failures:
    print("namespaces:", f, file=sys.stderr)
if failures:
    print(f"namespaces: {len(failures)} places outside the one namespace root {ROOT}::", file=sys.stderr)
    sys.exit(1)
print(f"namespaces: every file-level namespace is under {ROOT}::, and the product's code inside one"
      f" ({len(sys.argv) - 1} files)")
PYTHON
