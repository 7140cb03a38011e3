# Simulated switches and ansible-playbook runs for the zirar.switch collection tests and the fleet
# bench: each switch is a zvswitch-sim process on a loopback port of its own, with a root folder
# holding the sample library in slot A.
import functools
import hashlib
import json
import os
import resource
import shutil
import socket
import subprocess
import tempfile
import time

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COLLECTIONS = os.path.join(SOURCE, "ansible")
SAMPLE = os.path.join(SOURCE, "install", "Data", "local_libA")
# The simulators' password: long enough that Ansible, which masks a no_log value wherever it occurs
# in a result, never finds it inside a path or a message by chance.
PASSWORD = "sim-secret-5317"


def tool(name):
    """A program of the build (ZVCTL / ZVSWITCH_SIM), else on the PATH."""
    return os.environ.get(name.upper().replace("-", "_")) or shutil.which(name)


@functools.lru_cache(maxsize=None)
def library_files():
    """The files the switch keeps of a library, as zvctl's catalogue lists them: the ones in a
    slot's folder and the ones shared by every slot, by their names in the sample."""
    listing = subprocess.run([tool("zvctl"), "--json", "catalogue"], check=True, capture_output=True,
                             text=True).stdout
    kept = {"slot": [], "shared": []}
    for line in listing.splitlines():
        row = json.loads(line)
        names = kept.get(row["onSwitch"])
        if names is not None and row["file"] not in names:
            names.append(row["file"])
    return kept["slot"], kept["shared"]


def put_sample(root, slot="lib_a"):
    os.makedirs(os.path.join(root, slot), exist_ok=True)
    slot_files, shared_files = library_files()
    for f in slot_files:
        shutil.copyfile(os.path.join(SAMPLE, f), os.path.join(root, slot, f))
    for f in shared_files:
        shutil.copyfile(os.path.join(SAMPLE, f), os.path.join(root, f))


def tree_digest(root):
    """Every file under root with its bytes, to prove nothing was written."""
    out = {}
    for dirpath, _, files in os.walk(root):
        for f in files:
            path = os.path.join(dirpath, f)
            with open(path, "rb") as fh:
                out[os.path.relpath(path, root)] = hashlib.sha256(fh.read()).hexdigest()
    return out


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Switch(object):
    """One simulated switch (account admin / PASSWORD) with the sample in slot A."""

    def __init__(self, workdir, name, password=PASSWORD, fail=()):
        self.name = name
        self.root = os.path.join(workdir, name)
        put_sample(self.root)
        self.log_path = os.path.join(workdir, name + ".log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [tool("zvswitch-sim"), "--listen", "127.0.0.1:0", "--root", self.root, "--user", "admin",
             "--password", password] + [a for rule in fail for a in ("--fail", rule)],
            stdout=self.log, stderr=subprocess.STDOUT)
        self.port = None
        deadline = time.time() + 20
        while time.time() < deadline and self.port is None:
            with open(self.log_path) as f:
                first = f.readline()
            if first.startswith("listening ") and first.endswith("\n"):
                self.port = int(first.strip().rsplit(":", 1)[1])
            else:
                time.sleep(0.05)
        if self.port is None:
            self.stop()
            raise RuntimeError("%s did not start" % name)

    def lines(self):
        with open(self.log_path) as f:
            return f.read().splitlines()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.log.close()


def changed_library(workdir, name, number=b"8201"):
    """A copy of the sample whose port 1 has another number."""
    target = os.path.join(workdir, name)
    shutil.copytree(SAMPLE, target)
    path = os.path.join(target, "TP.csv")
    with open(path, "rb") as f:
        data = f.read()
    assert b"\r\n1,8001," in data
    data = data.replace(b"\r\n1,8001,", b"\r\n1," + number + b",", 1)
    with open(path, "wb") as f:
        f.write(data)
    return target


def inventory(path, hosts):
    """hosts: name -> dict of host variables."""
    with open(path, "w") as f:
        f.write("[switches]\n")
        for name, variables in hosts.items():
            f.write(name + " " + " ".join("%s=%s" % kv for kv in sorted(variables.items())) + "\n")
        f.write("\n[switches:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\n")


def play(module, arguments, keep_result=True):
    """A play over the switches that runs one zirar.switch module with the simulator's address and
    the given arguments, and (keep_result) keeps each host's result in result-HOST.json."""
    args = "".join("        %s\n" % line for line in arguments.strip().splitlines())
    text = """
- hosts: switches
  gather_facts: false
  tasks:
    - zirar.switch.%s:
        host: 127.0.0.1
        port: "{{ sim_port }}"
        user: admin
%s      register: result
""" % (module, args)
    if keep_result:
        text += """    - ansible.builtin.copy:
        content: "{{ result | to_json }}"
        dest: "{{ playbook_dir }}/result-{{ inventory_hostname }}.json"
      changed_when: false
      check_mode: false
      diff: false
"""
    return text


def playbook(workdir, args, env=None, file_size_limit=None):
    """Runs ansible-playbook in workdir; answers (rc, output). A file_size_limit (bytes) makes every
    write beyond it fail, as on a full disk."""
    e = dict(os.environ)
    e.update(ANSIBLE_COLLECTIONS_PATH=COLLECTIONS, ANSIBLE_HOST_KEY_CHECKING="False",
             ANSIBLE_RETRY_FILES_ENABLED="False", ANSIBLE_NOCOLOR="1", ANSIBLE_FORCE_COLOR="0",
             ANSIBLE_LOCAL_TEMP=os.path.join(workdir, ".ansible-local"),
             ANSIBLE_REMOTE_TEMP=os.path.join(workdir, ".ansible-remote"),
             ANSIBLE_STDOUT_CALLBACK="default", ZVCTL=tool("zvctl"))
    e.pop("ZVCTL_PASSWORD", None)
    e.pop("ZIRAR_SWITCH_PASSWORD", None)
    e.update(env or {})

    def limit():
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

    p = subprocess.run(["ansible-playbook"] + args, cwd=workdir, env=e, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, universal_newlines=True, timeout=600, preexec_fn=limit)
    return p.returncode, p.stdout


def recap(output):
    """The PLAY RECAP figures per host: {host: {"ok": n, "changed": n, "failed": n, ...}}."""
    out = {}
    seen = False
    for line in output.splitlines():
        if line.startswith("PLAY RECAP"):
            seen = True
            continue
        if seen and ":" in line and "=" in line:
            host, rest = line.split(":", 1)
            out[host.strip()] = dict((k, int(v)) for k, v in (kv.split("=") for kv in rest.split()))
    return out


def new_workdir(prefix):
    return tempfile.mkdtemp(prefix=prefix)
