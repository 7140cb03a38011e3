#!/usr/bin/env python3
"""scripts/name-text-keys.py on a planted tree: the forms a numeric text key takes in code are found by
--check and named by a run, key arithmetic is reported and left alone, and what is no key stays."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "name-text-keys.py"))

PACK = (
    "; Language pack: English (UTF-8).\r\n[Public]\r\n"
    "; @PasswordWrong\r\nstr_1002=The password is wrong\r\n"
    "str_21=Prefix codes\r\n"
    "str_601=Log in before uploading library A!\r\n"
    "str_605=Log in before uploading library B!\r\n"
    "str_1700=not a value the column \"%1\" takes\r\n"
)

PLANTED = """#include "Planted.h"

#include <QString>

namespace {
const int kHeaderKeys[] = {601, 605};
struct Row { const char* name; int width; };
const Row kRows[] = {{"a", 601}};  // no key: a width
}

QString f(const TLanguage_Pack& pack, const TTableContext& ctx, bool ok, int slot) {
    QString a = pack.str(1002) + str(ctx, 21) + pack.format(1700, {QStringLiteral("x")});
    QString b = str(ok ? 601 : 605) + CliText::usage(1002, "fallback");
    QString c = str(601 + 4 * slot);
    QString d = item->text(0) + QString::number(1002);
    return a + b + c + d;
}

TTableDescriptor T::describe() {
    return {QStringLiteral("OFC.csv"), 21, {g}};
}
"""


class NameTextKeysTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, "install", "ini"))
        os.makedirs(os.path.join(self.root, "manager", "tables"))
        with open(os.path.join(self.root, "install", "ini", "lang_English.lan"), "w", newline="") as f:
            f.write(PACK)
        self.code = os.path.join(self.root, "manager", "tables", "Planted.cpp")
        with open(self.code, "w") as f:
            f.write(PLANTED)

    def tearDown(self):
        shutil.rmtree(self.root)

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, "--root", self.root, *args], capture_output=True, text=True)

    def test_check_lists_every_numeric_key_and_unnamed_entry(self):
        r = self.run_script("--check")
        self.assertEqual(r.returncode, 1)
        for expected in ("str_21 has no name", "numeric text key 1002", "numeric text key 21",
                         "numeric text key 1700", "numeric text key 601", "numeric text key 605",
                         "key arithmetic \"601 + 4 * slot\""):
            self.assertIn(expected, r.stdout)
        self.assertIn("describe() title", r.stdout)
        self.assertIn("kHeaderKeys", r.stdout)

    def test_a_run_names_entries_and_rewrites_the_code(self):
        r = self.run_script()
        self.assertEqual(r.returncode, 1, r.stdout)  # the arithmetic is left to the developer
        with open(os.path.join(self.root, "install", "ini", "lang_English.lan"), newline="") as f:
            pack = f.read()
        # Every entry named, the given name kept, the pack's CR LF kept.
        self.assertIn("; @PasswordWrong\r\nstr_1002=", pack)
        self.assertIn("; @PrefixCodes\r\nstr_21=", pack)
        self.assertIn("; @LogInBeforeUploadingLibraryA\r\nstr_601=", pack)
        self.assertNotIn("\r\r", pack)
        with open(self.code) as f:
            code = f.read()
        for expected in ("pack.str(Txt::PasswordWrong)", "str(ctx, Txt::PrefixCodes)",
                         "pack.format(Txt::NotValueColumnTakes", "str(ok ? Txt::LogInBeforeUploadingLibraryA : "
                         "Txt::LogInBeforeUploadingLibraryB)", "CliText::usage(Txt::PasswordWrong, ",
                         "{QStringLiteral(\"OFC.csv\"), Txt::PrefixCodes, {g}}",
                         "kHeaderKeys[] = {Txt::LogInBeforeUploadingLibraryA, Txt::LogInBeforeUploadingLibraryB}",
                         '#include "Planted.h"\n\n#include "TextKeys.h"\n'):
            self.assertIn(expected, code)
        # Not keys: a column, a number shown, a width in a table of another kind; arithmetic stays.
        for kept in ("item->text(0)", "QString::number(1002)", '{"a", 601}', "str(601 + 4 * slot)"):
            self.assertIn(kept, code)
        # A second run finds only the arithmetic.
        r = self.run_script("--check")
        self.assertEqual([line for line in r.stdout.splitlines() if "numeric text key" in line], [])
        self.assertIn("key arithmetic", r.stdout)

    def test_header_names_every_entry(self):
        self.run_script("--names")
        out = os.path.join(self.root, "TextKeys.h")
        r = self.run_script("--header", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out) as f:
            header = f.read()
        self.assertIn("    PasswordWrong = 1002, // \"The password is wrong\"", header)
        self.assertIn("    PrefixCodes = 21,", header)


if __name__ == "__main__":
    unittest.main()
