# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The zvctl runner shared by the zirar.switch modules. Every run works under the module's own
# temporary folder with a program folder of its own (ini/ and Template/ of the installed zvctl,
# empty slot folders), so modules run by many forks at once as one user never share slot folders,
# staging folders or settings, and the user's own program folder stays as it was.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import shutil
import tempfile
import zipfile

from ansible.module_utils.basic import env_fallback

SLOTS = ["A", "B", "C", "D"]

# The options every module takes to reach a switch, and the slots option of the modules that read
# slots: one option table for all modules. Ansible reads documentation without running code, so
# their documentation is the fragments zirar.switch.connection and zirar.switch.slots;
# validate-modules (make test) fails when the two disagree.
CONNECTION_OPTIONS = dict(
    host=dict(type="str"),
    port=dict(type="int", default=5003),
    user=dict(type="str"),
    password=dict(type="str", no_log=True, fallback=(env_fallback, ["ZIRAR_SWITCH_PASSWORD"])),
    mode=dict(type="str", default="14", choices=["14", "04"]),
    timeout=dict(type="float", default=10),
    zvctl=dict(type="path"),
    lang=dict(type="int", default=1, choices=[0, 1, 2]),
)

SLOTS_OPTION = dict(
    slots=dict(type="list", elements="str", choices=SLOTS, default=list(SLOTS)),
)

# The options a task may leave to the inventory, with the inventory variable each falls back to.
INVENTORY_VARIABLES = (("host", "ansible_host"), ("port", "ansible_port"),
                       ("user", "ansible_user"), ("password", "ansible_password"))


def argument_spec(*tables, **more):
    """One module's option table: the shared option tables given, and its own options."""
    options = {}
    for table in tables + (more,):
        options.update(table)
    return options


# ---- zvctl's failures, read in one place
#
# The last JSON object of every zvctl run is its result. A failed run names its kind in the
# language-free "code" and, when the switch refused something, the switch's own code in
# "switchCode". Everything the modules decide about a failure is decided here.

# The switch answered that a file the slot's download needs does not exist: the slot is empty.
SLOT_ABSENT = ("switch", 6001)

# Kinds that mean the switch's maintenance service could not be reached at all.
UNREACHABLE = ("connection",)


class Failure(object):
    """What went wrong in a zvctl run: kind, the switch's code (or None) and the worded message."""

    def __init__(self, run):
        result = run.result or {}
        self.exit = run.rc
        self.rule = result.get("rule")
        # The collection ships with its zvctl, whose every failed run names its kind; a run
        # that ended without its result object (killed, crashed) is a plain failure.
        self.kind = result.get("code") or "failed"
        self.switch_code = result.get("switchCode")
        self.message = result.get("message") or result.get("text") or run.stderr_text()
        self.message = self.message or "zvctl exit status %s" % run.rc

    @property
    def slot_absent(self):
        return (self.kind, self.switch_code) == SLOT_ABSENT

    @property
    def unreachable(self):
        return self.kind in UNREACHABLE

    def fields(self):
        """The failure's language-free part, for the task's result."""
        return dict(exit=self.exit, code=self.kind, rule=self.rule, switch_code=self.switch_code)

    def text(self):
        return "%s [%s%s]" % (self.message, self.kind,
                              "" if self.switch_code is None else " %s" % self.switch_code)


# The folders of an installed zvctl that a program folder needs.
_PROGRAM_PARTS = ("ini", "Template")


def _installed_home(exe):
    """The installed program folder beside the zvctl executable (links resolved)."""
    for candidate in (os.path.dirname(os.path.realpath(exe)), "/usr/lib/zirar"):
        if all(os.path.isdir(os.path.join(candidate, p)) for p in _PROGRAM_PARTS):
            return candidate
    return None


class Run(object):
    """One zvctl run: exit status, JSON objects, output."""

    def __init__(self, rc, out, err):
        self.rc = rc
        self.out = out
        self.err = err
        self.objects = []
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("{"):
                try:
                    self.objects.append(json.loads(line))
                except ValueError:
                    pass
        results = self.of_type("result")
        self.result = results[-1] if results else None

    @property
    def ok(self):
        return self.rc == 0

    def of_type(self, kind):
        return [o for o in self.objects if o.get("type") == kind]

    def stderr_text(self):
        """What zvctl said on stderr, without its program-name prefixes."""
        lines = [line[len("zvctl: "):] if line.startswith("zvctl: ") else line for line in self.err.strip().splitlines()]
        return "\n".join(line for line in lines if line.strip())

    def failure(self):
        return None if self.ok else Failure(self)


class Zvctl(object):
    """Runs zvctl for one module run, against one switch."""

    def __init__(self, module):
        self.module = module
        p = module.params
        if not p.get("host"):
            module.fail_json(msg="no switch address: give host, or ansible_host in the inventory")
        self.exe = p.get("zvctl") or os.environ.get("ZVCTL") or module.get_bin_path("zvctl")
        if not self.exe or not os.access(self.exe, os.X_OK):
            module.fail_json(msg="zvctl not found: give the zvctl parameter, set ZVCTL or install it on the PATH")
        home = _installed_home(self.exe)
        if home is None:
            module.fail_json(msg="no installed program folder (ini/, Template/) beside %s" % self.exe)
        # The module's own temporary folder goes when the module ends, however it ends.
        self.scratch = tempfile.mkdtemp(prefix="zirar-switch-", dir=module.tmpdir)
        self.program = os.path.join(self.scratch, "program")
        for part in _PROGRAM_PARTS:
            shutil.copytree(os.path.join(home, part), os.path.join(self.program, part))
        # The slot folders, the staging folder and the read-back folder of an upload to slot A.
        for folder in ("lib_a", "lib_b", "lib_c", "lib_d", "lib_ZipTemp", "lib_downloadTemp"):
            os.makedirs(os.path.join(self.program, "Data", folder))

    @property
    def where(self):
        return "%s:%s" % (self.module.params["host"], self.module.params["port"])

    def path(self, *parts):
        """A path inside this run's scratch folder."""
        return os.path.join(self.scratch, *parts)

    def _device_args(self):
        p = self.module.params
        args = ["--host", p["host"], "--port", str(p["port"]), "--mode", p["mode"],
                "--timeout", "%g" % p["timeout"]]
        if p.get("user"):
            args += ["--user", p["user"]]
        return args

    def run(self, args, device=False, json_lines=True):
        """Runs zvctl. The password goes in the environment, never on the command line."""
        p = self.module.params
        cmd = [self.exe, "--program-dir", self.program, "--lang", str(p["lang"])]
        if json_lines:
            cmd.append("--json")
        cmd += args
        # zvctl's own scratch folders go under the module's too.
        env = dict(TMPDIR=self.scratch)
        if device:
            cmd += self._device_args()
            if p.get("password") is not None:
                env["ZVCTL_PASSWORD"] = p["password"]
        rc, out, err = self.module.run_command(cmd, environ_update=env)
        return Run(rc, out, err)

    def fail(self, what, failure, **extra):
        """Fails the task: what was being done, zvctl's message and its code."""
        self.module.fail_json(msg="%s: %s" % (what, failure.text()), rc=failure.exit,
                              zvctl=failure.fields(), **extra)

    # ---- the steps the modules are made of

    def login(self):
        """Logs in once: the run (its result's text is the role code)."""
        return self.run(["login"], device=True)

    def download(self, slot, dest):
        """Downloads a slot into dest (a folder, or an archive when dest ends in .ipzip)."""
        return self.run(["download", slot, "--dest", dest], device=True)

    def check(self, src):
        """The findings of the library check of folder `src` (JSON problem objects)."""
        run = self.run(["check", src])
        problems = run.of_type("problem")
        # A check that failed without naming an error did not check the library at all.
        refused = run.rc == 1 and not any(p.get("severity") == "error" for p in problems)
        if run.rc not in (0, 1) or refused or (run.result and run.result.get("code") not in (None, "check")):
            self.fail("cannot check %s" % src, run.failure())
        return problems

    def diff(self, before, after, stat=False):
        """The changes from library `before` to `after`: (change objects, stat objects)."""
        run = self.run(["diff"] + (["--stat"] if stat else []) + [before, after])
        if run.rc not in (0, 1):
            self.fail("cannot compare %s with %s" % (before, after), run.failure())
        return run.of_type("change"), run.of_type("stat")

    def diff_text(self, before, after):
        """The listing of the changes, as zvctl prints it for people."""
        return self.run(["diff", before, after], json_lines=False).out

    def summary(self, src):
        run = self.run(["summary", src])
        if not run.ok:
            self.fail("cannot read %s" % src, run.failure())
        return run.result or {}


def problem_text(p):
    where = p.get("table") or "open"
    if p.get("table"):
        where += " row %s col %s" % (p.get("row"), p.get("col"))
    return "%s: %s (%s)" % (where, p.get("message", ""), p.get("rule", ""))


def extract_archive(archive, target):
    """Extracts a library archive whose entries are bare file names; anything else is refused."""
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            name = info.filename
            if name in ("", ".", "..") or "/" in name or "\\" in name or info.is_dir():
                raise ValueError("%s: entry %r is not a bare file name" % (archive, name))
        os.makedirs(target)
        for info in z.infolist():
            with z.open(info) as src, open(os.path.join(target, info.filename), "wb") as dst:
                shutil.copyfileobj(src, dst)


_LIBRARY_SUFFIXES = (".csv", ".cfg")


def _is_library_name(name):
    return name.lower().endswith(_LIBRARY_SUFFIXES)


def _entries(path):
    """The files of a slot copy with their bytes: a folder's files, or an archive's entries."""
    out = {}
    if os.path.isdir(path):
        for name in os.listdir(path):
            full = os.path.join(path, name)
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    out[name.lower()] = f.read()
    else:
        with zipfile.ZipFile(path) as z:
            for info in z.infolist():
                out[info.filename.lower()] = z.read(info)
    return out


def same_content(new, old):
    """Whether two copies of a slot hold the same files with the same bytes: two folders, or two
    archives (compared by entries, not by the archives' own bytes, which carry times)."""
    if not os.path.exists(old):
        return False
    try:
        a, b = _entries(new), _entries(old)
    except (OSError, zipfile.BadZipfile):
        return False
    # A folder copy may hold files of the user's beside the library: only the slot's names count.
    if os.path.isdir(old):
        b = dict((k, v) for k, v in b.items() if k in a or _is_library_name(k))
    return a == b


# ---- copies swapped in whole

_NEW = ".%s.new-"
_OLD = ".%s.old-"


def recover_copy(target):
    """Puts back a copy a run left retired when it ended between its two renames, and removes the
    half-written copies of runs that ended before theirs."""
    parent, base = os.path.split(target)
    if not os.path.isdir(parent):
        return
    for name in sorted(os.listdir(parent)):
        full = os.path.join(parent, name)
        if name.startswith(_OLD % base) and not os.path.lexists(target):
            os.rename(full, target)
        elif name.startswith(_NEW % base) or name.startswith(_OLD % base):
            if os.path.isdir(full) and not os.path.islink(full):
                shutil.rmtree(full, ignore_errors=True)
            else:
                os.remove(full)


def swap_in_folder(new, target):
    """Makes folder `target` the copy in folder `new`: written whole beside `target`, with the user's
    own files of the earlier copy (those that are no library files) carried over, then put in its
    place by renames. A failure on the way leaves the earlier copy as it was. Answers the paths of
    the library files written."""
    parent, base = os.path.split(target)
    if not os.path.isdir(parent):
        os.makedirs(parent)
    stage = tempfile.mkdtemp(prefix=_NEW % base, dir=parent)
    retired = None
    try:
        names = set(n.lower() for n in os.listdir(new))
        for name in sorted(os.listdir(new)):
            shutil.copyfile(os.path.join(new, name), os.path.join(stage, name))
        if os.path.isdir(target):
            os.chmod(stage, os.stat(target).st_mode & 0o7777)
            for name in os.listdir(target):
                full = os.path.join(target, name)
                if name.lower() in names or (_is_library_name(name) and os.path.isfile(full)):
                    continue
                if os.path.isdir(full) and not os.path.islink(full):
                    shutil.copytree(full, os.path.join(stage, name), symlinks=True)
                else:
                    shutil.copy2(full, os.path.join(stage, name), follow_symlinks=False)
            retired = tempfile.mkdtemp(prefix=_OLD % base, dir=parent)
            os.rmdir(retired)
            os.rename(target, retired)
        else:
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(stage, 0o777 & ~umask)
        os.rename(stage, target)
    except BaseException:
        if retired and os.path.isdir(retired) and not os.path.lexists(target):
            os.rename(retired, target)
        shutil.rmtree(stage, ignore_errors=True)
        raise
    if retired:
        shutil.rmtree(retired, ignore_errors=True)
    return [os.path.join(target, name) for name in sorted(os.listdir(new))]


def swap_in_file(new, target):
    """Puts file `new` in place of `target`, written whole beside it first."""
    parent, base = os.path.split(target)
    if not os.path.isdir(parent):
        os.makedirs(parent)
    fd, stage = tempfile.mkstemp(prefix=_NEW % base, dir=parent)
    os.close(fd)
    try:
        shutil.copyfile(new, stage)
        mode = os.stat(target).st_mode & 0o7777 if os.path.exists(target) else None
        if mode is None:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o666 & ~umask
        os.chmod(stage, mode)
        os.rename(stage, target)
    except BaseException:
        if os.path.exists(stage):
            os.remove(stage)
        raise
    return target
