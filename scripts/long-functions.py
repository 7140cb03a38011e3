#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit (default 80 lines) and the files longer than a file
limit (default 500 lines), so a reader can hold each one.

Usage: long-functions.py [--limit N] [--file-limit N] [PATH...]   (default: the product code:
       manager, maintctl, tools, callvex; tests/ and build folders are skipped)

A function is a definition that starts at the left margin (a free function or a member defined
outside its class); its length runs from its first line to its closing brace. Braces in strings,
characters and comments do not count. A function whose length is its clearest form (a table of
cases, one sequence read top to bottom) says why in a comment "// Kept whole: <why>" on the lines
just above it or on its first lines; such functions are listed as "stated". A file over the file
limit that is clearest whole (an interface read by section) says why the same way in a comment in
its first lines ("// Kept whole: <why>", or " * Kept whole: <why>" in a block comment).
Exit 1 when a function over the limit or a file over the file limit states no reason.
"""
import argparse
import os
import re
import sys

from cxx_source import mask

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
DEFAULT_PATHS = ["manager", "maintctl", "tools", "callvex"]
SKIP_DIRS = {"tests", "build", ".git"}
# The reason a long function stays whole, on the lines just above it or on its first lines.
REASON = re.compile(r"//\s*Kept whole:")
# The reason a long file stays whole, in a comment on its first lines.
FILE_REASON = re.compile(r"(//|/\*|^\s*\*)\s*Kept whole:")
FILE_REASON_LINES = 20


def functions(path):
    """(name, first line, last line, stated) of each definition at the left margin."""
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    lines = mask(raw).split("\n")
    raw_lines = raw.split("\n")
    found = []
    depth = 0
    header_start = None
    header = ""
    open_at = None
    name = ""
    for no, line in enumerate(lines):
        if depth == 0 and open_at is None:
            if header_start is None and line[:1] and not line[0].isspace() and not line.startswith("#"):
                header_start, header = no, ""
            if header_start is not None:
                header += " " + line
        for ch in line:
            if ch == "{":
                if depth == 0 and header_start is not None and open_at is None:
                    h = header.split("{")[0]
                    paren = h.find("(")
                    is_function = (
                        paren > 0
                        and "=" not in h[:paren]
                        and not re.match(r"\s*(namespace|class|struct|enum|union|extern)\b", h)
                    )
                    if is_function:
                        open_at = header_start
                        m = re.search(r"([\w:~]+(?:operator\S*)?)\s*\($", h[:paren + 1])
                        name = m.group(1) if m else h.strip()[:60]
                    else:
                        header_start = None
                depth += 1
            elif ch == "}":
                depth -= 1
                if depth == 0 and open_at is not None:
                    above = raw_lines[max(0, open_at - 3):open_at]
                    top = raw_lines[open_at:open_at + 4]
                    stated = any(REASON.search(l) for l in above + top)
                    found.append((name, open_at + 1, no + 1, stated))
                    open_at = None
                    header_start = None
            elif ch == ";" and depth == 0:
                header_start = None
    return found


def sources(paths):
    for p in paths:
        full = os.path.join(ROOT, p) if not os.path.isabs(p) else p
        if os.path.isfile(full):
            yield full
            continue
        for dirpath, dirs, files in os.walk(full):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
            for f in sorted(files):
                if f.endswith((".cpp", ".h", ".hpp", ".cc")):
                    yield os.path.join(dirpath, f)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--limit", type=int, default=80)
    ap.add_argument("--file-limit", type=int, default=500)
    ap.add_argument("paths", nargs="*", default=DEFAULT_PATHS)
    args = ap.parse_args()
    failed = False
    for path in sources(args.paths):
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        count = text.count("\n")
        if count > args.file_limit:
            stated = any(FILE_REASON.search(l) for l in text.split("\n")[:FILE_REASON_LINES])
            print(f"{rel}: file of {count} lines{' (stated)' if stated else ''}")
            failed = failed or not stated
        for name, first, last, stated in functions(path):
            length = last - first + 1
            if length > args.limit:
                print(f"{rel}:{first}: {name}: {length} lines{' (stated)' if stated else ''}")
                failed = failed or not stated
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
