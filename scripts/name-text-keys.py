#!/usr/bin/env python3
"""Names the language packs' text keys and writes the names into the code.

The English pack carries each key's name on the comment line before its entry ("; @PasswordWrong"
above "str_1002=..."); the build turns those lines into Txt::Key (TextKeys.h, --header).
This script:

  name-text-keys.py            give every unnamed English entry a name made from its text, then
                               rewrite the numeric keys of the product code into Txt:: names
                               (run it again after merging code that still writes str(1002))
  name-text-keys.py --check    change nothing; list every numeric text key left in the product code
                               and every entry without a name; exit 1 when there is one (a test)
  name-text-keys.py --names    only name the unnamed entries
  --root DIR                   work on the tree DIR instead of this one

  name-text-keys.py --header OUT [--english OUT.cpp]
                               write Txt::Key (the header TextKeys.h) from the English pack, and the
                               pack itself as a C++ source (CoreTexts::english); the build does this
                               when the pack changes

A numeric key is a number in the key argument of a text call (str(1002), str(ctx, 1002),
format(1002, {...}), usage(1402, ...), a ternary of keys), in the initializer of a variable or field
whose name says key (titleKey = 21, const int keys[] = {...}), or in a table's title in describe().
Key arithmetic (str(650 + c), kFirstKey + id) cannot be named by a script: --check lists it, and it
is written as a table of names by hand.
"""
import os
import re
import sys

from cxx_source import mask

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ENGLISH = os.path.join(ROOT, "install", "ini", "lang_English.lan")
# Product code that words texts through the packs.
CODE_DIRS = ["manager", "tools/zvctl"]
NAME_LINE = re.compile(r"^;\s*@([A-Za-z_][A-Za-z0-9_]*)\s*$")
ENTRY_LINE = re.compile(r"^str_(\d+)\s*=(.*)$", re.IGNORECASE)

# Text calls: name -> {argument count: index of the key argument}.
CALLS = {
    "str": {1: 0, 2: 1},
    "format": {2: 0, 3: 1},
    "fmt": {2: 0},
    "s": {1: 0},
    "text": {1: 0},
    "usage": {1: 0, 2: 0, 3: 0},
    "worded": {1: 0, 2: 0, 3: 0},
    "showBadField": {4: 1},
    "confirmDespiteCheck": {1: 0},
    "packTexts": {2: 1},
    "setTexts": {3: 2},
    "items": {1: 0},
    "refuse": {1: 0},
    "blankShown": {3: 1},
}
# Calls of these names on another object take a small number that is no key (QTreeWidgetItem::text(column)).
MEMBER_EXCLUDED = {"text"}

STOP_WORDS = {"a", "an", "the"}


# ---------------------------------------------------------------------------------------------
# The English pack and its names

def read_pack(path=None):
    """Lines of the pack, {key: name}, {key: text}."""
    path = path or ENGLISH
    with open(path, encoding="utf-8", newline="") as f:
        # The packs end their lines with CR LF; the lines are matched without it.
        lines = [line.rstrip("\r") for line in f.read().split("\n")]
    names, texts = {}, {}
    pending = None
    for line in lines:
        m = NAME_LINE.match(line)
        if m:
            pending = m.group(1)
            continue
        m = ENTRY_LINE.match(line)
        if m:
            key = int(m.group(1))
            texts[key] = m.group(2).strip()
            if pending:
                names[key] = pending
        pending = None
    return lines, names, texts


def words_of(text):
    t = text[1:] if len(text) > 2 and text.startswith("|") else text
    t = re.sub(r"%[1-9s%]", " ", t)
    t = t.replace("'", "")
    return [w for w in re.findall(r"[A-Za-z0-9]+", t)]


def camel(words):
    out = "".join(w[:1].upper() + w[1:] for w in words)
    return out


def propose(key, text, taken):
    """A name from the text: its first meaningful words, as many as make it unique."""
    words = words_of(text)
    # An article goes; a capital A inside the text is a library's or a slot's letter and stays.
    useful = [w for i, w in enumerate(words) if not (w.lower() in STOP_WORDS and (i == 0 or w.islower()))]
    useful = useful or words
    if not useful:
        return unique("Text%d" % key, key, taken)
    name = None
    # A short text is named by all its words, a sentence by its first four.
    first = len(useful) if len(useful) <= 6 else 4
    for n in range(first, len(useful) + 1):
        cand = camel(useful[:n])[:40]
        if cand[0].isdigit():
            cand = "N" + cand
        if cand not in taken:
            name = cand
            break
    if name is None:
        cand = camel(useful[:4])[:40]
        if cand[0].isdigit():
            cand = "N" + cand
        # A label beside the same words as a caption or a heading: "Ring-back music:".
        stripped = text.rstrip()
        if stripped.endswith((":", "\uff1a")) and cand + "Label" not in taken:
            return cand + "Label"
        name = unique(cand, key, taken)
    if len(name) < 3:
        name = unique("Text" + name, key, taken)
    return name


def unique(name, key, taken):
    return name if name not in taken else "%s%d" % (name, key)


def name_entries():
    """Gives every unnamed entry of the English pack a name; answers how many it named."""
    lines, names, texts = read_pack()
    taken = set(names.values())
    out, named, prev_is_name = [], 0, False
    for line in lines:
        m = ENTRY_LINE.match(line)
        if m and not prev_is_name:
            key = int(m.group(1))
            name = propose(key, texts[key], taken)
            taken.add(name)
            out.append("; @" + name)
            named += 1
        out.append(line)
        prev_is_name = bool(NAME_LINE.match(line))
    if named:
        with open(ENGLISH, encoding="utf-8", newline="") as f:
            eol = "\r\n" if "\r\n" in f.read() else "\n"
        with open(ENGLISH, "w", encoding="utf-8", newline="") as f:
            f.write(eol.join(out))
    return named


def pack_problems():
    _, names, texts = read_pack()
    problems = ["%s: str_%d has no name (a line \"; @Name\" before it)" % (rel(ENGLISH), k)
                for k in sorted(texts) if k not in names]
    seen = {}
    for k, n in sorted(names.items()):
        if n in seen:
            problems.append("%s: the name %s is given to str_%d and str_%d" % (rel(ENGLISH), n, seen[n], k))
        seen[n] = k
    return problems


# ---------------------------------------------------------------------------------------------
# Reading C++ well enough to find a call's arguments

def close_of(m, open_pos):
    """Position of the bracket closing the one at open_pos, in masked text m."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    stack = []
    for i in range(open_pos, len(m)):
        c = m[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")}]":
            if not stack or stack[-1] != c:
                return -1
            stack.pop()
            if not stack:
                return i
    return -1


def top_level(m, start, end):
    """(position, character) of m[start:end] outside any bracket."""
    depth = 0
    for i in range(start, end):
        c = m[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0:
            yield i, c


def split_args(m, start, end):
    """(begin, end) of each top-level argument between start and end (exclusive)."""
    args, begin = [], start
    for i, c in top_level(m, start, end):
        if c == ",":
            args.append((begin, i))
            begin = i + 1
    if m[start:end].strip() or args:
        args.append((begin, end))
    return args


NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
VALUE_BEFORE = set("(?:{,")
VALUE_AFTER = set("):},")


def neighbours(m, lo, hi, b, e):
    """The non-blank characters before b and after e inside [lo, hi); '' at the edges."""
    i = b - 1
    while i >= lo and m[i].isspace():
        i -= 1
    j = e
    while j < hi and m[j].isspace():
        j += 1
    return (m[i] if i >= lo else ""), (m[j] if j < hi else "")


def key_literals(m, lo, hi):
    """Numbers in a key expression [lo, hi): (begin, end, value, named?) where named? says whether the
    number stands where a key does (the whole expression, a ternary branch, a list item); a number
    next to an operator is key arithmetic."""
    found = []
    # A call inside the expression is looked at on its own (fmt(str(550), ...)).
    inner = []
    for c in re.finditer(r"\w\s*\(", m[lo:hi]):
        close = close_of(m, lo + c.end() - 1)
        inner.append((lo + c.end(), close))
    for x in NUMBER.finditer(m, lo, hi):
        if m.count("[", lo, x.start()) > m.count("]", lo, x.start()):
            continue  # an index into a table of keys
        if any(b <= x.start() < e for b, e in inner):
            continue
        before, after = neighbours(m, lo, hi, x.start(), x.end())
        if before == "?" or (before in ("", "(", "{", ",", ":") and after in ("", ")", "}", ",", ":", "?")):
            # A number compared in a ternary's condition is no key ("vID == 1 ? ...").
            if after == "?":
                continue
            found.append((x.start(), x.end(), int(x.group(1)), True))
        elif before in "+-*" or after in "+-*":
            found.append((x.start(), x.end(), int(x.group(1)), False))
    return found


def top_level_arithmetic(m, lo, hi):
    return any(c in "+-" and m[i + 1:i + 2] not in ("+", "-", ">") and m[i - 1:i] not in ("+", "-")
               for i, c in top_level(m, lo, hi))


CALL = re.compile(r"\b(" + "|".join(sorted(CALLS, key=len, reverse=True)) + r")\s*\(")
KEY_VAR = re.compile(r"\b(\w*(?:[kK]eys?|Key[A-Z_]\w*))\s*(\[[^\]\n]*\])?\s*(=\s*)?(?=[{\w(])")
DESCRIBE_TITLE = re.compile(r"return\s*\{\s*QStringLiteral\s*\(\s*\"[^\"]*\"\s*\)\s*,\s*(\d+)\s*,")
GRID_TITLE = re.compile(r"TGridDescriptor\s+\w+\s*\{[^,;]+,[^,;]+,\s*(\d+)\s*[,}]")


def key_sites(src):
    """Every number of `src` that stands for a text key: (begin, end, value, nameable, what)."""
    m = mask(src)
    sites = []
    for c in CALL.finditer(m):
        name = c.group(1)
        before = m[:c.start()].rstrip()
        member = name in MEMBER_EXCLUDED and (before.endswith(".") or before.endswith("->"))
        if before.endswith("void") or re.search(r"(QString|string|QStringList|bool|auto)\s*$", before):
            continue  # the function's own declaration
        if before.endswith("::") and not re.search(r"(CliText|ParamText|RoutingUtil|CoreTexts)::$", before):
            qual = re.search(r"(\w+)::$", before)
            if qual and qual.group(1) not in ("CliText", "ParamText", "RoutingUtil", "CoreTexts"):
                # Another class's member of that name (QString::format...).
                if qual.group(1).startswith("Q") or qual.group(1) == "std":
                    continue
        open_pos = c.end() - 1
        close = close_of(m, open_pos)
        if close < 0:
            continue
        args = split_args(m, open_pos + 1, close)
        index = CALLS[name].get(len(args))
        if index is None:
            continue
        lo, hi = args[index]
        what = "%s(...)" % name
        if top_level_arithmetic(m, lo, hi):
            sites.append((lo, hi, None, False, what + " computes its key"))
            continue
        for b, e, v, ok in key_literals(m, lo, hi):
            if member and v < 20:
                continue  # a column: item->text(0)
            sites.append((b, e, v, ok, what))
    for v in KEY_VAR.finditer(m):
        if m[:v.start()].rstrip().endswith((".", "->")):
            continue  # a member set from outside: a grid's key columns (TGridDescriptor::key)
        start = v.end()
        if m[start] == "{":
            close = close_of(m, start)
            if close < 0:
                continue
            lo, hi = start, close + 1
        elif v.group(3):
            # "= <expression>;": a number or a ternary of numbers.
            end = m.find(";", start)
            if end < 0 or "\n\n" in m[start:end]:
                continue
            lo, hi = start, end
        else:
            continue
        for b, e, val, ok in key_literals(m, lo, hi):
            if val != 0:  # 0: no key ("titleKey = 0": the table's own caption)
                sites.append((b, e, val, ok, v.group(1)))
    for pat, what in ((DESCRIBE_TITLE, "describe() title"), (GRID_TITLE, "grid title")):
        for x in pat.finditer(m):
            b, e = x.start(1), x.end(1)
            if int(x.group(1)) != 0:
                sites.append((b, e, int(x.group(1)), True, what))
    # A site found twice (a key variable inside a call) counts once.
    unique_sites = {}
    for s in sites:
        unique_sites.setdefault((s[0], s[1]), s)
    return sorted(unique_sites.values())


ARG = re.compile(r"\s*\.\s*arg\s*\(")
# QString::arg's number formats (width, base, fill character, precision): these stay, by hand.
FORMATTED_ARG = re.compile(r"^\s*(-?\d+\s*$|QLatin1Char\s*\(|QChar\s*\(\s*')")


def fill_sites(src):
    """Text calls filled with chained QString::arg: (begin, end, receiver, [values], formatted?)
    where [begin, end) spans the receiver and its .arg(...) calls."""
    m = mask(src)
    sites = []
    for c in CALL.finditer(m):
        open_pos = c.end() - 1
        close = close_of(m, open_pos)
        if close < 0:
            continue
        x = ARG.match(m, close + 1)
        if not x:
            continue
        # The receiver with its object ("m_ws.str(...)", "CliText::text(...)").
        begin = c.start()
        while begin > 0 and (m[begin - 1].isalnum() or m[begin - 1] in "_:.>" or
                             (m[begin - 1] == "-" and m[begin:begin + 1] == ">")):
            if m[begin - 1] == ">" and m[begin - 2:begin] != "->":
                break
            begin -= 1
        values, formatted, end = [], False, close + 1
        while x:
            arg_open = x.end() - 1
            arg_close = close_of(m, arg_open)
            parts = split_args(m, arg_open + 1, arg_close)
            texts = [src[b:e].strip() for b, e in parts]
            if len(parts) > 1 and any(FORMATTED_ARG.search(m[b:e]) for b, e in parts[1:]):
                formatted = True
            values += texts
            end = arg_close + 1
            x = ARG.match(m, end)
        sites.append((begin, end, src[begin:close + 1], values, formatted))
    return sites


def product_files():
    for d in CODE_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(base, f)


def rel(path):
    return os.path.relpath(path, ROOT)


def line_of(src, pos):
    return src.count("\n", 0, pos) + 1


def convert(check_only):
    _, names, texts = read_pack()
    problems, changed = [], 0
    for path in product_files():
        with open(path, encoding="utf-8") as f:
            src = f.read()
        if not check_only:
            src = fill_in(path, src, problems)
        else:
            for b, e, receiver, values, formatted in fill_sites(src):
                problems.append("%s:%d: %s filled with QString::arg: fill it with TextFill::fill" %
                                (rel(path), line_of(src, b), receiver))
        sites = key_sites(src)
        if not sites:
            continue
        out, last = [], 0
        for b, e, value, nameable, what in sites:
            where = "%s:%d: %s" % (rel(path), line_of(src, b), what)
            if not nameable:
                shown = src[b:e] if value is None else str(value)
                problems.append("%s: key arithmetic \"%s\": write a table of Txt:: names" % (where, shown.strip()))
                continue
            if value not in texts:
                problems.append("%s: %d is not an entry of the English pack" % (where, value))
                continue
            if check_only:
                named = "Txt::" + names[value] if value in names else "no name yet"
                problems.append("%s: numeric text key %d (%s)" % (where, value, named))
                continue
            if value not in names:
                problems.append("%s: str_%d has no name" % (where, value))
                continue
            out.append(src[last:b])
            out.append("Txt::" + names[value])
            last = e
        if out:
            out.append(src[last:])
            new = "".join(out)
            if "TextKeys.h" not in new:
                new = add_include(new)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(new)
            changed += 1
    return problems, changed


def fill_in(path, src, problems):
    """Chained QString::arg on a text call becomes TextFill::fill(text, values...)."""
    sites = fill_sites(src)
    if not sites:
        return src
    out, last = [], 0
    for b, e, receiver, values, formatted in sites:
        if formatted:
            problems.append("%s:%d: %s takes a number format in QString::arg: fill it by hand" %
                            (rel(path), line_of(src, b), receiver))
            continue
        out.append(src[last:b])
        out.append("TextFill::fill(%s, %s)" % (receiver, ", ".join(values)))
        last = e
    out.append(src[last:])
    new = "".join(out)
    if new != src and '#include "TextFill.h"' not in new:
        new = add_include(new, "TextFill.h")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(new)
    return new


def add_include(src, header="TextKeys.h"):
    """#include "TextKeys.h" in sorted place among the file's project includes (after its own header)."""
    lines = src.split("\n")
    blocks, i = [], 0
    while i < len(lines):
        if lines[i].startswith('#include "'):
            j = i
            while j < len(lines) and lines[j].startswith('#include "'):
                j += 1
            blocks.append((i, j))
            i = j
        else:
            i += 1
    entry = '#include "%s"' % header
    if not blocks:
        # Before the system includes, or after the header's opening comment.
        at = next((k for k, line in enumerate(lines) if line.startswith("#include <")), None)
        if at is not None:
            lines[at:at] = [entry]
            return "\n".join(lines)
        at = next((k + 1 for k, line in enumerate(lines) if line.startswith("#pragma once")), 0)
        while at < len(lines) and lines[at].startswith("//"):
            at += 1
        lines[at:at] = [entry]
        return "\n".join(lines)
    own = len(blocks) > 1 or (blocks[0][1] - blocks[0][0] == 1 and not lines[0].startswith("#pragma"))
    if own and len(blocks) == 1:
        at = blocks[0][1]
        lines[at:at] = ["", entry]
        return "\n".join(lines)
    b, e = blocks[1] if len(blocks) > 1 and own else blocks[0]
    at = b
    while at < e and lines[at] < entry:
        at += 1
    lines[at:at] = [entry]
    return "\n".join(lines)


def write_header(out):
    _, names, texts = read_pack()
    body = []
    for key in sorted(names):
        # The English text beside the name, quoted so that no character of it continues the comment.
        body.append('    %s = %d, // "%s"' % (names[key], key, texts.get(key, "")))
    header = ("#pragma once\n"
              "// Generated from install/ini/lang_English.lan by scripts/name-text-keys.py: the name of each text\n"
              "// of the language packs. Name a new text there (\"; @Name\" before its entry), not here.\n\n"
              "namespace Txt {\n\nenum Key : int {\n" + "\n".join(body) + "\n};\n\n} // namespace Txt\n")
    write_if_changed(out, header)
    problems = pack_problems()
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def write_english(out):
    """The English pack as a C++ source, so a program without its install folder still words its texts."""
    with open(ENGLISH, encoding="utf-8", newline="") as f:
        pack = f.read()
    delimiter = "zvpack"
    assert ")" + delimiter + '"' not in pack
    source = ("// Generated from install/ini/lang_English.lan by scripts/name-text-keys.py: the English pack as\n"
              "// installed, read when no pack is loaded or the loaded one lacks a text.\n"
              "namespace CoreTexts {\nextern const char kEnglishPack[];\n"
              "const char kEnglishPack[] = R\"%s(%s)%s\";\n} // namespace CoreTexts\n" % (delimiter, pack, delimiter))
    write_if_changed(out, source)


def write_if_changed(out, text):
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8", newline="") as f:
            old = f.read()
    if old != text:  # an unchanged file rebuilds nothing
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        with open(out, "w", encoding="utf-8", newline="") as f:
            f.write(text)


def use_root(root):
    """Work on another tree (the tests plant code in one)."""
    global ROOT, ENGLISH
    ROOT = os.path.abspath(root)
    ENGLISH = os.path.join(ROOT, "install", "ini", "lang_English.lan")


def main(argv):
    if "--root" in argv:
        at = argv.index("--root")
        use_root(argv[at + 1])
        argv = argv[:at] + argv[at + 2:]
    if "--english" in argv:
        write_english(argv[argv.index("--english") + 1])
    if "--header" in argv:
        return write_header(argv[argv.index("--header") + 1])
    if "--english" in argv:
        return 0
    if "--check" in argv:
        problems = pack_problems() + convert(check_only=True)[0]
        for p in problems:
            print(p)
        if problems:
            print("%d numeric or unnamed text keys; run scripts/name-text-keys.py" % len(problems))
        return 1 if problems else 0
    named = name_entries()
    if named:
        print("named %d entries of %s" % (named, rel(ENGLISH)))
    if "--names" in argv:
        return 0
    problems, changed = convert(check_only=False)
    print("rewrote %d files" % changed)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
