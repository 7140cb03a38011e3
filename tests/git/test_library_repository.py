#!/usr/bin/python3
# Libraries kept in git: the textconv driver gives git diff titled rows, and the pre-commit hook
# refuses a commit whose library has check errors.
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ansible"))
import fleet  # noqa: E402

HOOK = os.path.join(fleet.SOURCE, "tools", "git", "zvctl-pre-commit")


class LibraryRepository(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zirar-git-")
        self.repo = os.path.join(self.dir, "site")
        self.env = dict(os.environ, ZVCTL=fleet.tool("zvctl"), GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.invalid",
                        GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.invalid", HOME=self.dir,
                        GIT_CONFIG_NOSYSTEM="1")
        os.makedirs(self.repo)
        self.git("init", "-q")
        # The lines of the README's "Keeping libraries in git".
        with open(os.path.join(self.repo, ".gitattributes"), "w") as f:
            f.write("*.csv diff=zvctl\n*.cfg diff=zvctl\n")
        self.git("config", "diff.zvctl.textconv", "%s --lang 1 textconv" % fleet.tool("zvctl"))
        hooks = os.path.join(self.repo, ".git", "hooks")
        shutil.copyfile(HOOK, os.path.join(hooks, "pre-commit"))
        os.chmod(os.path.join(hooks, "pre-commit"), 0o755)
        shutil.copytree(fleet.SAMPLE, os.path.join(self.repo, "lib"))
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "the site's library")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def git(self, *args, check=True):
        p = subprocess.run(["git"] + list(args), cwd=self.repo, env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        text = p.stdout.decode("utf-8", "replace")
        if check:
            self.assertEqual(p.returncode, 0, text)
        return p.returncode, text

    def edit_port_1(self, field, value):
        """Sets field `field` (0-based) of port 1 in lib/TP.csv."""
        path = os.path.join(self.repo, "lib", "TP.csv")
        with open(path, "rb") as f:
            data = f.read()
        start = data.index(b"\r\n1,") + 2
        end = data.index(b"\r\n", start)
        fields = data[start:end].split(b",")
        fields[field] = value
        with open(path, "wb") as f:
            f.write(data[:start] + b",".join(fields) + data[end:])

    def test_git_diff_and_log_show_a_changed_port_as_a_titled_row(self):
        self.edit_port_1(1, b"8201")
        _, diff = self.git("diff")
        removed = [l for l in diff.splitlines() if l.startswith("-Port 1 ")]
        added = [l for l in diff.splitlines() if l.startswith("+Port 1 ")]
        self.assertEqual(len(removed), 1, diff)
        self.assertEqual(len(added), 1, diff)
        self.assertIn("Number=8001", removed[0])
        self.assertIn("Number=8201", added[0])
        # Only that row changed: no raw CSV lines.
        self.assertNotIn("+1,8201,", diff)
        self.assertEqual(len([l for l in diff.splitlines() if l.startswith(("+", "-")) and not l.startswith(("+++", "---"))]), 2, diff)

        self.git("commit", "-q", "-am", "port 1 renumbered")
        _, log = self.git("log", "-p", "-1")
        self.assertIn("+Port 1 ", log)
        self.assertIn("Number=8201", log)

    def test_the_hook_refuses_a_commit_that_adds_an_undefined_service_class(self):
        self.edit_port_1(4, b"63")
        self.git("add", "-A")
        rc, out = self.git("commit", "-q", "-m", "class 63", check=False)
        self.assertNotEqual(rc, 0, out)
        self.assertIn("commit refused", out)
        # The file, line and column and the undefined class, in the program folder's language
        # (Simplified Chinese, as installed).
        self.assertRegex(out, r"TP\.csv 第 1 行 第 \d+ 列")
        self.assertIn(" 63 ", out)
        self.assertEqual(self.git("rev-list", "--count", "HEAD")[1].strip(), "1")

        # What is staged counts, not the disk: a fix left unstaged does not let it through...
        self.edit_port_1(4, b"1")
        rc, out = self.git("commit", "-q", "-m", "class 63", check=False)
        self.assertNotEqual(rc, 0, out)
        # ...staged, it does.
        self.edit_port_1(1, b"8201")
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "port 1 renumbered")
        self.assertEqual(self.git("rev-list", "--count", "HEAD")[1].strip(), "2")

    def test_the_pre_commit_framework_entry_checks_the_named_files(self):
        self.edit_port_1(4, b"63")
        p = subprocess.run([HOOK, "lib/TP.csv", "lib/Fun.csv"], cwd=self.repo, env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(p.returncode, 1, p.stdout)
        self.assertRegex(p.stdout.decode(), r"TP\.csv 第 1 行 第 \d+ 列")
        # ZVCTL_LANG words the findings in another language.
        p = subprocess.run([HOOK, "lib/TP.csv"], cwd=self.repo, env=dict(self.env, ZVCTL_LANG="1"),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(p.returncode, 1, p.stdout)
        self.assertRegex(p.stdout.decode(), r"TP\.csv row 1 col \d+")
        self.edit_port_1(4, b"1")
        p = subprocess.run([HOOK, "lib/TP.csv"], cwd=self.repo, env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        self.assertEqual(p.returncode, 0, p.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
