# -*- coding: utf-8 -*-
# The zvctl runner shared by the zirar.switch modules. Every run works in a private scratch folder
# with a program folder of its own (ini/ and Template/ of the installed zvctl, empty slot folders),
# so modules run by many forks at once as one user never share slot folders, staging folders or
# settings, and the user's own program folder stays as it was.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import atexit
import json
import os
import shutil
import tempfile

from ansible.module_utils.basic import env_fallback

SLOTS = ["A", "B", "C", "D"]

# The options every module takes to reach a switch.
CONNECTION_ARGS = dict(
    host=dict(type="str", required=True),
    port=dict(type="int", default=5003),
    user=dict(type="str"),
    password=dict(type="str", no_log=True, fallback=(env_fallback, ["ZIRAR_SWITCH_PASSWORD"])),
    mode=dict(type="str", default="14", choices=["14", "04"]),
    timeout=dict(type="float", default=10),
    zvctl=dict(type="path"),
    lang=dict(type="int", choices=[0, 1, 2]),
)

# The folders of an installed zvctl that a program folder needs.
_PROGRAM_PARTS = ("ini", "Template")


def _installed_home(exe):
    """The installed program folder beside the zvctl executable (links resolved)."""
    for candidate in (os.path.dirname(os.path.realpath(exe)), "/usr/lib/zirar"):
        if all(os.path.isdir(os.path.join(candidate, p)) for p in _PROGRAM_PARTS):
            return candidate
    return None


class ZvctlError(Exception):
    def __init__(self, msg, rc=None, stderr="", stdout="", objects=None):
        Exception.__init__(self, msg)
        self.msg = msg
        self.rc = rc
        self.stderr = stderr
        self.stdout = stdout
        self.objects = objects or []


class Zvctl(object):
    """Runs zvctl for one module run, against one switch."""

    def __init__(self, module):
        self.module = module
        p = module.params
        self.exe = p.get("zvctl") or os.environ.get("ZVCTL") or module.get_bin_path("zvctl")
        if not self.exe or not os.access(self.exe, os.X_OK):
            module.fail_json(msg="zvctl not found: give the zvctl parameter, set ZVCTL or install it on the PATH")
        home = _installed_home(self.exe)
        if home is None:
            module.fail_json(msg="no installed program folder (ini/, Template/) beside %s" % self.exe)
        self.scratch = tempfile.mkdtemp(prefix="zirar-switch-")
        atexit.register(shutil.rmtree, self.scratch, True)
        self.program = os.path.join(self.scratch, "program")
        for part in _PROGRAM_PARTS:
            shutil.copytree(os.path.join(home, part), os.path.join(self.program, part))
        # The slot folders, the staging folder and the read-back folder of an upload to slot A.
        for folder in ("lib_a", "lib_b", "lib_c", "lib_d", "lib_ZipTemp", "lib_downloadTemp"):
            os.makedirs(os.path.join(self.program, "Data", folder))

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
        """Runs zvctl; answers (rc, objects, stdout, stderr). The password goes in the environment,
        never on the command line."""
        p = self.module.params
        cmd = [self.exe, "--program-dir", self.program]
        if p.get("lang") is not None:
            cmd += ["--lang", str(p["lang"])]
        if json_lines:
            cmd.append("--json")
        cmd += args
        env = {}
        if device:
            cmd += self._device_args()
            if p.get("password") is not None:
                env["ZVCTL_PASSWORD"] = p["password"]
        rc, out, err = self.module.run_command(cmd, environ_update=env)
        objects = []
        if json_lines:
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("{"):
                    try:
                        objects.append(json.loads(line))
                    except ValueError:
                        pass
        return rc, objects, out, err

    @staticmethod
    def message(err, fallback):
        """What zvctl said on stderr, without its program-name prefixes."""
        lines = [l[len("zvctl: "):] if l.startswith("zvctl: ") else l for l in err.strip().splitlines()]
        text = "\n".join(l for l in lines if l.strip())
        return text or fallback

    @staticmethod
    def slot_absent(err):
        """Whether a failed download failed because the switch does not hold the slot: it answered
        "6001" (the file does not exist) for a file the download needs."""
        return "6001" in err

    def fail(self, what, rc, err, **extra):
        self.module.fail_json(msg="%s: %s" % (what, self.message(err, "zvctl exit status %s" % rc)),
                              rc=rc, stderr=err, **extra)

    # ---- the steps the modules are made of

    def login(self):
        """Logs in once: answers the role code; fails the task when the switch cannot be reached
        or refuses the login."""
        rc, objects, out, err = self.run(["login"], device=True)
        if rc != 0:
            self.fail("login to %s:%s failed" % (self.module.params["host"], self.module.params["port"]), rc, err)
        for o in objects:
            if o.get("type") == "result":
                return o.get("text", "")
        return ""

    def download(self, slot, dest, must=True):
        """Downloads a slot into dest (a folder, or an archive when dest ends in .ipzip). Answers
        (rc, stderr); fails the task when `must`."""
        rc, objects, out, err = self.run(["download", slot, "--dest", dest], device=True)
        if rc != 0 and must:
            self.fail("download of slot %s from %s:%s failed" % (slot, self.module.params["host"],
                                                                  self.module.params["port"]), rc, err)
        return rc, err

    def check(self, src):
        """The findings of the library check of folder `src` (JSON problem objects)."""
        rc, objects, out, err = self.run(["check", src])
        problems = [o for o in objects if o.get("type") == "problem"]
        if rc not in (0, 1):
            self.fail("cannot check %s" % src, rc, err)
        return problems

    def diff(self, before, after, stat=False):
        """The changes from library `before` to `after`: (change objects, stat objects)."""
        args = ["diff"] + (["--stat"] if stat else []) + [before, after]
        rc, objects, out, err = self.run(args)
        if rc not in (0, 1):
            self.fail("cannot compare %s with %s" % (before, after), rc, err)
        return ([o for o in objects if o.get("type") == "change"],
                [o for o in objects if o.get("type") == "stat"])

    def diff_text(self, before, after):
        """The listing of the changes, as zvctl prints it for people."""
        rc, objects, out, err = self.run(["diff", before, after], json_lines=False)
        text = out.decode("utf-8", "replace") if isinstance(out, bytes) else out
        return text

    def summary(self, src):
        rc, objects, out, err = self.run(["summary", src])
        if rc != 0:
            self.fail("cannot read %s" % src, rc, err)
        for o in objects:
            if o.get("type") == "result":
                return o
        return {}


def problem_text(p):
    where = p.get("table") or "open"
    if p.get("table"):
        where += " row %s col %s" % (p.get("row"), p.get("col"))
    return "%s: %s (%s)" % (where, p.get("message", ""), p.get("rule", ""))


def extract_archive(archive, target):
    """Extracts a library archive whose entries are bare file names; anything else is refused."""
    import zipfile

    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            name = info.filename
            if name in ("", ".", "..") or "/" in name or "\\" in name or info.is_dir():
                raise ValueError("%s: entry %r is not a bare file name" % (archive, name))
        os.makedirs(target)
        for info in z.infolist():
            with z.open(info) as src, open(os.path.join(target, info.filename), "wb") as dst:
                shutil.copyfileobj(src, dst)


def same_content(new, old):
    """Whether two copies of a slot hold the same files with the same bytes: two folders, or two
    archives (compared by entries, not by the archives' own bytes, which carry times)."""
    import zipfile

    def entries(path):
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

    if not os.path.exists(old):
        return False
    try:
        a, b = entries(new), entries(old)
    except (OSError, zipfile.BadZipfile):
        return False
    # A folder copy may hold files of the user's beside the library: only the slot's names count.
    if os.path.isdir(old):
        b = dict((k, v) for k, v in b.items() if k in a or _is_library_name(k))
    return a == b


_LIBRARY_SUFFIXES = (".csv", ".cfg")


def _is_library_name(name):
    return name.lower().endswith(_LIBRARY_SUFFIXES)
