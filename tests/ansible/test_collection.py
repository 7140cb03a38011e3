#!/usr/bin/python3
# The zirar.switch collection as a fleet runs it: ansible-playbook with an inventory of simulated
# switches on loopback ports, check mode, diff, apply, idempotence, backups, failing hosts and
# many modules at once.
import json
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet  # noqa: E402

LIBRARY_PLAY = fleet.play("library", """
src: "{{ src }}"
backup: "{{ keep | default(false) }}"
backup_options:
  dir_path: "{{ playbook_dir }}/backups"
""")
BACKUP_PLAY = fleet.play("backup", """
slots: [A, B]
dest: "{{ playbook_dir }}/copies/{{ inventory_hostname }}"
archive: "{{ as_archive | default(false) | bool }}"
""")
INFO_PLAY = fleet.play("switch_info", """
slots: [A, B]
timeout: "{{ switch_timeout | default(10) }}"
""")


class Collection(unittest.TestCase):
    def setUp(self):
        self.dir = fleet.new_workdir("zirar-collection-")
        self.switches = {}

    def tearDown(self):
        for s in self.switches.values():
            s.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, *names):
        for n in names:
            self.switches[n] = fleet.Switch(self.dir, n)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run_play(self, text, hosts, *extra):
        fleet.inventory(os.path.join(self.dir, "hosts"), hosts)
        self.write("play.yml", text)
        return fleet.playbook(self.dir, ["-i", "hosts", "play.yml"] + list(extra),
                              env={"ZIRAR_SWITCH_PASSWORD": fleet.PASSWORD})

    def result(self, host):
        with open(os.path.join(self.dir, "result-%s.json" % host)) as f:
            return json.load(f)

    def test_check_diff_apply_and_idempotence(self):
        self.start("same", "differs", "other")
        changed = fleet.changed_library(self.dir, "changed")
        hosts = {
            "same": dict(sim_port=self.switches["same"].port, src=fleet.SAMPLE),
            "differs": dict(sim_port=self.switches["differs"].port, src=changed, keep="true"),
            "other": dict(sim_port=self.switches["other"].port, src=fleet.SAMPLE),
        }
        before = dict((n, fleet.tree_digest(s.root)) for n, s in self.switches.items())

        # Check mode with diff: what would change is shown, nothing is written anywhere.
        rc, out = self.run_play(LIBRARY_PLAY, hosts, "--check", "--diff")
        self.assertEqual(rc, 0, out)
        r = fleet.recap(out)
        self.assertEqual((r["same"]["changed"], r["differs"]["changed"], r["other"]["changed"]), (0, 1, 0), out)
        for n, s in self.switches.items():
            self.assertEqual(fleet.tree_digest(s.root), before[n], n)
            self.assertFalse(any(l.startswith("put ") for l in s.lines()), n)
        # The diff names the row and the field with old and new values.
        self.assertIn("Port 1", out)
        self.assertIn('"8001" -> "8201"', out)
        changes = self.result("differs")["changes"]
        self.assertEqual(len(changes), 1, changes)
        self.assertEqual((changes[0]["table"], changes[0]["kind"], changes[0]["key"]), ("TP.csv", "changed", "1"))
        self.assertEqual((changes[0]["fields"][0]["before"], changes[0]["fields"][0]["after"]), ("8001", "8201"))
        self.assertTrue(changes[0]["fields"][0]["field"])
        self.assertEqual(self.result("same")["changes"], [])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "backups")), "check mode writes no backup")
        self.assertNotIn("backup_file", self.result("differs"))

        # Apply: only the switch that differs gets an upload (read back and activated).
        rc, out = self.run_play(LIBRARY_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        r = fleet.recap(out)
        self.assertEqual((r["same"]["changed"], r["differs"]["changed"], r["other"]["changed"]), (0, 1, 0), out)
        for n in ("same", "other"):
            self.assertEqual(fleet.tree_digest(self.switches[n].root), before[n], n)
        self.assertTrue(any(l.startswith("activate") for l in self.switches["differs"].lines()))
        with open(os.path.join(self.switches["differs"].root, "lib_a", "TP.csv"), "rb") as f:
            self.assertIn(b"\r\n1,8201,", f.read())
        # The backup is the slot as it was, and zvctl diff reads it.
        backup = self.result("differs")["backup_file"]
        d = subprocess.run([fleet.tool("zvctl"), "--program-dir", self.program(), "diff", backup, fleet.SAMPLE],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(d.returncode, 0, d.stdout + d.stderr)

        # A second apply changes nothing anywhere.
        rc, out = self.run_play(LIBRARY_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        self.assertEqual([v["changed"] for v in fleet.recap(out).values()], [0, 0, 0], out)

    def program(self):
        """A program folder for zvctl runs of the test itself."""
        path = os.path.join(self.dir, "program")
        if not os.path.isdir(path):
            home = os.path.dirname(os.path.realpath(fleet.tool("zvctl")))
            for part in ("ini", "Template"):
                shutil.copytree(os.path.join(home, part), os.path.join(path, part))
        return path

    def test_a_library_with_check_errors_or_for_another_slot_is_not_sent(self):
        self.start("sw")
        broken = fleet.changed_library(self.dir, "broken")
        # Port 1 gets a service class that no entry defines.
        tp = os.path.join(broken, "TP.csv")
        with open(tp, "rb") as f:
            data = f.read()
        start = data.index(b"\r\n1,8201,") + 2
        end = data.index(b"\r\n", start)
        fields = data[start:end].split(b",")
        fields[4] = b"63"
        with open(tp, "wb") as f:
            f.write(data[:start] + b",".join(fields) + data[end:])
        before = fleet.tree_digest(self.switches["sw"].root)
        rc, out = self.run_play(LIBRARY_PLAY, {"sw": dict(sim_port=self.switches["sw"].port, src=broken)})
        self.assertNotEqual(rc, 0)
        self.assertIn("library-check errors", out)
        self.assertIn("service class 63", out)
        self.assertEqual(fleet.tree_digest(self.switches["sw"].root), before)

        changed = fleet.changed_library(self.dir, "changed")
        slot_b = LIBRARY_PLAY.replace("user: admin", "user: admin\n        slot: B")
        fleet.put_sample(self.switches["sw"].root, "lib_b")
        before = fleet.tree_digest(self.switches["sw"].root)
        rc, out = self.run_play(slot_b, {"sw": dict(sim_port=self.switches["sw"].port, src=changed)})
        self.assertNotEqual(rc, 0)
        self.assertIn("takes only a library downloaded from a switch", out)
        self.assertEqual(fleet.tree_digest(self.switches["sw"].root), before)

    def test_backup_twice_and_info(self):
        self.start("sw1", "sw2")
        hosts = dict((n, dict(sim_port=s.port)) for n, s in self.switches.items())
        hosts["sw2"]["as_archive"] = "true"
        rc, out = self.run_play(BACKUP_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        self.assertEqual([v["changed"] for v in fleet.recap(out).values()], [1, 1], out)
        folder = os.path.join(self.dir, "copies", "sw1", "A")
        with open(os.path.join(folder, "TP.csv"), "rb") as a, open(os.path.join(fleet.SAMPLE, "TP.csv"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertTrue(zipfile.is_zipfile(os.path.join(self.dir, "copies", "sw2", "A.ipzip")))
        self.assertEqual(self.result("sw1")["slots"]["B"], dict(added=None, removed=None, changed=None, present=False))
        self.assertNotIn("[WARNING]", out, "an empty slot is no warning")

        # The second night: same content, nothing written, changed=false.
        stamp = os.path.getmtime(os.path.join(self.dir, "copies", "sw2", "A.ipzip"))
        rc, out = self.run_play(BACKUP_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        self.assertEqual([v["changed"] for v in fleet.recap(out).values()], [0, 0], out)
        self.assertEqual(os.path.getmtime(os.path.join(self.dir, "copies", "sw2", "A.ipzip")), stamp)
        self.assertEqual(self.result("sw2")["files"], [])

        # A change on the switch shows in the counts of the next backup; backups never send.
        changed = fleet.changed_library(self.dir, "changed")
        shutil.copyfile(os.path.join(changed, "TP.csv"), os.path.join(self.switches["sw1"].root, "lib_a", "TP.csv"))
        rc, out = self.run_play(BACKUP_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        self.assertEqual(self.result("sw1")["slots"]["A"], dict(added=0, removed=0, changed=1, present=True))
        for s in self.switches.values():
            self.assertFalse(any(l.startswith("put ") for l in s.lines()))

        rc, out = self.run_play(INFO_PLAY, hosts)
        self.assertEqual(rc, 0, out)
        facts = self.result("sw2")["switch"]
        self.assertTrue(facts["reachable"])
        self.assertTrue(facts["slots"]["A"]["present"])
        self.assertGreater(facts["slots"]["A"]["rows"]["TP.csv"], 0)
        self.assertIn("version", facts["slots"]["A"])
        self.assertFalse(facts["slots"]["B"]["present"])

    def fatal(self, out):
        """The result of each failed host, from its "fatal: [host]: FAILED! => {...}" line."""
        found = {}
        for line in out.splitlines():
            m = re.match(r"fatal: \[([^\]]+)\]: FAILED! => (\{.*\})$", line)
            if m:
                found[m.group(1)] = json.loads(m.group(2))
        return found

    def test_failing_hosts_fail_alone_with_their_own_message_and_a_down_switch_is_a_fact(self):
        self.start("good")
        self.switches["wrongpw"] = fleet.Switch(self.dir, "wrongpw", password="other")
        # This one logs in, then stops answering when the first file is asked for.
        self.switches["silent"] = fleet.Switch(self.dir, "silent", fail=["silent@6000"])
        hosts = {
            "good": dict(sim_port=self.switches["good"].port),
            "wrongpw": dict(sim_port=self.switches["wrongpw"].port),
            "down": dict(sim_port=fleet.closed_port()),
            "silent": dict(sim_port=self.switches["silent"].port, switch_timeout=1),
        }
        rc, out = self.run_play(INFO_PLAY, hosts)
        self.assertNotEqual(rc, 0)
        r = fleet.recap(out)
        self.assertEqual([r[h]["failed"] for h in ("good", "wrongpw", "down", "silent")], [0, 1, 0, 1], out)
        self.assertTrue(self.result("good")["switch"]["slots"]["A"]["present"])
        # A switch that cannot be reached is a fact of the inventory report, with its reason.
        down = self.result("down")
        self.assertFalse(down["switch"]["reachable"], down)
        self.assertEqual(down["switch"]["slots"], {})
        self.assertIn("connection", down["switch"]["reason"])
        self.assertFalse(down["changed"])
        fatal = self.fatal(out)
        self.assertEqual(sorted(fatal), ["silent", "wrongpw"], out)
        self.assertIn("login to 127.0.0.1", fatal["wrongpw"]["msg"])
        self.assertEqual((fatal["wrongpw"]["zvctl"]["code"], fatal["wrongpw"]["zvctl"]["switch_code"]), ("login", 1002))
        self.assertIn("1002", fatal["wrongpw"]["msg"])  # the switch's refusal code
        self.assertIn("download of slot A", fatal["silent"]["msg"])
        self.assertIn("TP.csv", fatal["silent"]["msg"])  # the file it stopped at
        self.assertNotIn(fleet.PASSWORD, json.dumps(fatal["wrongpw"]), "the password is never shown")

    def test_connection_from_the_inventory_or_module_defaults_alone(self):
        self.start("inv", "dflt", "both")
        closed = fleet.closed_port()
        hosts = {
            # Address, port and login from the inventory variables alone.
            "inv": dict(ansible_host="127.0.0.1", ansible_port=self.switches["inv"].port, ansible_user="admin",
                        ansible_password=fleet.PASSWORD),
            # Everything from module_defaults of the action group.
            "dflt": dict(sim_port=self.switches["dflt"].port),
            # The task's own options (here module_defaults) before the inventory's.
            "both": dict(sim_port=self.switches["both"].port, ansible_host="127.0.0.1", ansible_port=closed,
                         ansible_user="nobody", ansible_password="wrong"),
        }
        fleet.inventory(os.path.join(self.dir, "hosts"), hosts)
        self.write("play.yml", """
- hosts: inv
  gather_facts: false
  tasks:
    - zirar.switch.switch_info:
        slots: [A]
      register: facts
    - zirar.switch.backup:
        slots: [A]
        dest: "{{ playbook_dir }}/copies/{{ inventory_hostname }}"
      register: copy
    - ansible.builtin.copy:
        content: "{{ {'facts': facts, 'copy': copy} | to_json }}"
        dest: "{{ playbook_dir }}/result-{{ inventory_hostname }}.json"

- hosts: dflt, both
  gather_facts: false
  module_defaults:
    group/zirar.switch.all:
      host: 127.0.0.1
      port: "{{ sim_port }}"
      user: admin
      password: "{{ switch_password }}"
  tasks:
    - zirar.switch.switch_info:
        slots: [A]
      register: facts
    - zirar.switch.library:
        src: "{{ sample }}"
      register: library
    - zirar.switch.info:
        slots: [A]
      register: old_name
    - ansible.builtin.copy:
        content: "{{ {'facts': facts, 'library': library, 'old_name': old_name} | to_json }}"
        dest: "{{ playbook_dir }}/result-{{ inventory_hostname }}.json"
""")
        # No password in the environment: it comes from the inventory or module_defaults.
        rc, out = fleet.playbook(self.dir, ["-i", "hosts", "play.yml", "-e", "sample=" + fleet.SAMPLE,
                                                "-e", "switch_password=" + fleet.PASSWORD])
        self.assertEqual(rc, 0, out)
        for host in ("inv", "dflt", "both"):
            facts = self.result(host)["facts"]["switch"]
            self.assertTrue(facts["reachable"], host)
            self.assertTrue(facts["slots"]["A"]["present"], host)
            self.assertTrue(any(l.startswith("login admin role") for l in self.switches[host].lines()), host)
        self.assertTrue(os.path.isdir(os.path.join(self.dir, "copies", "inv", "A")))
        for host in ("dflt", "both"):
            self.assertFalse(self.result(host)["library"]["changed"], host)
            self.assertEqual(self.result(host)["old_name"]["switch"]["slots"]["A"],
                             self.result(host)["facts"]["switch"]["slots"]["A"])
        self.assertIn("zirar.switch.info has been deprecated", " ".join(out.split()))

    def test_an_upload_broken_off_before_the_switch_took_a_file_changed_nothing(self):
        # The switch refuses the first file's creation, or the third after taking two.
        cases = [("first", "4011@4000", False, 0), ("third", "4011@4000#3", True, 2)]
        for name, rule, changed, taken in cases:
            self.switches[name] = fleet.Switch(self.dir, name, fail=[rule])
        library = fleet.changed_library(self.dir, "changed")
        hosts = dict((name, dict(sim_port=self.switches[name].port, src=library)) for name, _, _, _ in cases)
        rc, out = self.run_play(LIBRARY_PLAY, hosts)
        self.assertNotEqual(rc, 0)
        fatal = self.fatal(out)
        for name, rule, changed, taken in cases:
            self.assertEqual(fatal[name]["changed"], changed, (name, fatal[name]))
            self.assertEqual(fatal[name]["zvctl"]["switch_code"], 4011, fatal[name])
            self.assertIn("upload to slot A", fatal[name]["msg"])
            puts = [l for l in self.switches[name].lines() if re.match(r"put (?!cancelled)", l)]
            self.assertEqual(len(puts), taken, (name, puts))

    def test_an_interrupted_folder_backup_leaves_the_previous_copy(self):
        self.start("sw")
        self.switches["breaks"] = fleet.Switch(self.dir, "breaks", fail=["close@6000#3"])
        for s in self.switches.values():
            shutil.copyfile(os.path.join(fleet.changed_library(self.dir, "changed-" + s.name), "TP.csv"),
                            os.path.join(s.root, "lib_a", "TP.csv"))
        copies = os.path.join(self.dir, "copies", "sw")
        os.makedirs(os.path.join(copies, "A"))
        for f in sum(fleet.library_files(), []):
            shutil.copyfile(os.path.join(fleet.SAMPLE, f), os.path.join(copies, "A", f))
        # A file of the user's in the slot's folder, bigger than the file-size limit below.
        with open(os.path.join(copies, "A", "notes.txt"), "wb") as f:
            f.write(b"x" * (3 << 20))
        before = fleet.tree_digest(copies)
        # Each way a backup can stop half-way: the switch breaks off the download, or a write fails
        # while the new copy is put together (the file-size limit stands for a full disk).
        cases = [("download broken off", "breaks", None, "download of slot A"),
                 ("write fails", "sw", 1 << 20, "cannot write the copy of slot A")]
        for what, switch, limit, message in cases:
            fleet.inventory(os.path.join(self.dir, "hosts"), {"sw": dict(sim_port=self.switches[switch].port)})
            self.write("play.yml", BACKUP_PLAY.replace("slots: [A, B]", "slots: [A]"))
            rc, out = fleet.playbook(self.dir, ["-i", "hosts", "play.yml"], env={"ZIRAR_SWITCH_PASSWORD": fleet.PASSWORD},
                                     file_size_limit=limit)
            self.assertNotEqual(rc, 0, what)
            self.assertIn(message, self.fatal(out)["sw"]["msg"], what)
            self.assertEqual(fleet.tree_digest(copies), before, what)
            self.assertEqual(os.listdir(copies), ["A"], what)

        # Without the limit the same backup goes through and keeps the user's file.
        rc, out = self.run_play(BACKUP_PLAY.replace("slots: [A, B]", "slots: [A]"),
                                {"sw": dict(sim_port=self.switches["sw"].port)})
        self.assertEqual(rc, 0, out)
        self.assertEqual(sorted(os.listdir(copies)), ["A"])
        with open(os.path.join(copies, "A", "TP.csv"), "rb") as f:
            self.assertIn(b"\r\n1,8201,", f.read())
        self.assertEqual(os.path.getsize(os.path.join(copies, "A", "notes.txt")), 3 << 20)

    def test_ten_modules_at_once_do_not_disturb_each_other(self):
        names = ["sw%d" % i for i in range(10)]
        self.start(*names)
        libraries = dict((n, fleet.changed_library(self.dir, "lib-" + n, b"82%02d" % i)) for i, n in enumerate(names))
        hosts = dict((n, dict(sim_port=self.switches[n].port, src=libraries[n])) for n in names)
        zvctl_home = os.path.dirname(os.path.realpath(fleet.tool("zvctl")))
        program_before = fleet.tree_digest(os.path.join(zvctl_home, "Data"))
        rc, out = self.run_play(LIBRARY_PLAY, hosts, "--forks", "10")
        self.assertEqual(rc, 0, out)
        self.assertEqual([v["changed"] for v in fleet.recap(out).values()], [1] * 10, out)
        for i, n in enumerate(names):
            with open(os.path.join(self.switches[n].root, "lib_a", "TP.csv"), "rb") as f:
                self.assertIn(b"\r\n1,82%02d," % i, f.read(), n)
            changes = self.result(n)["changes"]
            self.assertEqual(changes[0]["fields"][0]["after"], "82%02d" % i, n)
        # The program folder of zvctl is left as it was: every run worked in its own scratch folder.
        self.assertEqual(fleet.tree_digest(os.path.join(zvctl_home, "Data")), program_before)

    def test_ansible_doc_renders_every_module(self):
        env = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=fleet.COLLECTIONS, ANSIBLE_NOCOLOR="1")
        for module in ("library", "backup", "switch_info"):
            p = subprocess.run(["ansible-doc", "zirar.switch." + module], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, universal_newlines=True)
            self.assertEqual(p.returncode, 0, p.stdout)
            self.assertIn("EXAMPLES", p.stdout)
            self.assertIn("RETURN VALUES", p.stdout)
            self.assertNotIn("WARNING", p.stdout)

    def test_the_readme_inventory_and_playbooks_are_valid(self):
        with open(os.path.join(fleet.SOURCE, "README.md")) as f:
            readme = f.read()
        # Indented blocks that start with "# name.yml" or "# name.ini" are files of the examples.
        files = {}
        for block in re.findall(r"\n((?:    .*\n|\n)+)", readme):
            text = "\n".join(line[4:] for line in block.splitlines())
            m = re.match(r"# (\S+\.(?:yml|ini))", text.strip())
            if m:
                files[m.group(1)] = text
                self.write(m.group(1), text)
        self.assertEqual(sorted(files), ["backup.yml", "inventory.ini", "rollout.yml"])
        self.assertIn("serial:", files["rollout.yml"])
        self.assertIn("check_mode: true", files["rollout.yml"])
        env = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=fleet.COLLECTIONS, ANSIBLE_NOCOLOR="1",
                   ANSIBLE_LOCAL_TEMP=os.path.join(self.dir, ".ansible-local"))
        for playbook in ("rollout.yml", "backup.yml"):
            p = subprocess.run(["ansible-playbook", "-i", "inventory.ini", "--syntax-check", playbook], cwd=self.dir,
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
            self.assertEqual(p.returncode, 0, p.stdout)
            self.assertNotIn("WARNING", p.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
