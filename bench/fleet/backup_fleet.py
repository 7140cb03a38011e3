#!/usr/bin/python3
# How the zirar.switch backup scales over a fleet: one simulated switch alone, then twenty with
# forks 10, in the same run; prints the time per switch of each and their ratio.
#
#   python3 bench/fleet/backup_fleet.py BUILD_DIR [SWITCHES] [FORKS]
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "ansible"))
import fleet  # noqa: E402

PLAY = fleet.play("backup", """
slots: [A]
archive: true
dest: "{{ playbook_dir }}/copies/{{ inventory_hostname }}"
""")


def backup(workdir, switches, forks):
    fleet.inventory(os.path.join(workdir, "hosts"), dict((s.name, dict(sim_port=s.port)) for s in switches))
    with open(os.path.join(workdir, "play.yml"), "w") as f:
        f.write(PLAY)
    shutil.rmtree(os.path.join(workdir, "copies"), ignore_errors=True)
    start = time.monotonic()
    rc, out = fleet.playbook(workdir, ["-i", "hosts", "play.yml", "--forks", str(forks)],
                             env={"ZIRAR_SWITCH_PASSWORD": "pw"})
    elapsed = time.monotonic() - start
    recap = fleet.recap(out)
    if rc != 0 or len(recap) != len(switches) or any(v["changed"] != 1 for v in recap.values()):
        sys.exit("backup failed:\n" + out)
    return elapsed


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    forks = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    os.environ.setdefault("ZVCTL", os.path.join(build, "program", "zvctl"))
    os.environ.setdefault("ZVSWITCH_SIM", os.path.join(build, "program", "zvswitch-sim"))
    if not shutil.which("ansible-playbook"):
        sys.exit("ansible-playbook is missing (scripts/bootstrap.sh installs ansible-core)")
    workdir = fleet.new_workdir("zirar-bench-")
    switches = []
    try:
        switches = [fleet.Switch(workdir, "sw%02d" % i) for i in range(count)]
        one = backup(workdir, switches[:1], 1)
        many = backup(workdir, switches, forks)
        per_switch = many / count
        print("backup of slot A, ansible-playbook with zirar.switch.backup (archive)")
        print("%-34s %8.2f s" % ("1 switch", one))
        print("%-34s %8.2f s  (%.2f s per switch)" % ("%d switches, forks %d" % (count, forks), many, per_switch))
        print("%-34s %8.2f" % ("time per switch: fleet / alone", per_switch / one))
    finally:
        for s in switches:
            s.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
